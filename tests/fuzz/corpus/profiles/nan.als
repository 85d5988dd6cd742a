[OPTIONS]
TmeStep=12
TimeSpan=nan
[t]
Scan_Orb_0_0=0,0000000000001
