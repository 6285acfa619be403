NAME          TAB
	ROWS
