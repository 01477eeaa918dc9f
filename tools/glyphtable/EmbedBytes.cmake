# cmake -DINPUT=<file> -DOUTPUT=<file> -P EmbedBytes.cmake
# Writes the bytes of INPUT as a comma-separated list of hexadecimal numbers, to be included
# inside the braces of a byte array's initialiser.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp "${bytes}\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
