# The refrigerant table sets bundled with the install tree, written by
# MiraSys in generator mode with our own property library. One entry per set:
# "<folder below PropTables>=<fluid name given to the generator>". The folder
# is the fluid's name in the refrigerant definition; pseudo-pure blends are
# generated from their predefined mixture, since their own library files
# leave the transport properties to the tables.
set(MIRA_BUNDLED_TABLE_SETS
  "R22=R22"
  "R32=R32"
  "R123=R123"
  "R134a=R134a"
  "R152A=R152a"
  "R290=R290"
  "R600a=R600a"
  "CO2=CO2"
  "R1234yf=R1234yf"
  "R1234ze=R1234ze"
  "R1233ZDE=R1233ZDE"
  "AMMONIA=AMMONIA"
  "Water=Water"
  "R404A=R404A.MIX"
  "R407A=R407A.MIX"
  "R407C=R407C.MIX"
  "R410A=R410A.MIX"
  "R454B=R454B.MIX"
  "R455A=R455A.MIX"
  "R507A=R507A.MIX"
  "R510A=R510A.MIX"
  "R512A=R512A.MIX"
  "XL40=R454A.MIX"
  "DR55=R452B.MIX"
  "R444B=R444B.MIX"
  "L412=R447A.MIX"
  "L41z=R447B.MIX")
