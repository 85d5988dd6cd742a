[OPTIONS]
TmeStep=-1
TimeSpan=1e300
[P]
Scan_Orb_1_5=-1
Scan_Aspects=*
