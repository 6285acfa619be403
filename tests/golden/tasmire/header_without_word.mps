NAME          NOWORD
	
