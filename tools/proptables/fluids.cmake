# The refrigerant table sets bundled with the install tree, written by
# MiraSys in generator mode with our own property library. One entry per set:
# "<folder below PropTables>=<fluid name given to the generator>". The folder
# is the fluid's name in the refrigerant definition; pseudo-pure blends are
# generated from their predefined mixture, since their own library files
# leave the transport properties to the tables.
set(MIRA_BUNDLED_TABLE_SETS
  "R134a=R134a"
  "R410A=R410A.MIX"
  "R32=R32"
  "R22=R22")
