NAME model
 extra
ENDATA
