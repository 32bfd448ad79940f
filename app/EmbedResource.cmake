# Writes the bytes of INPUT as a C++ array SYMBOL (with SYMBOL_SIZE) into OUTPUT: the
# program's resources compiled into it, as the target's resource compiler does. Without INPUT
# the array is empty (SYMBOL_SIZE 0): the resource comes from elsewhere.
if(NOT INPUT)
  file(WRITE ${OUTPUT}
    "// Generated; the resource is linked from the resource script.\n"
    "#include <cstddef>\n\n"
    "extern const unsigned char ${SYMBOL}[] = {0};\n"
    "extern const std::size_t ${SYMBOL}_SIZE = 0;\n")
  return()
endif()
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    "
       bytes "${bytes}")
file(WRITE ${OUTPUT}
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n\n"
  "extern const unsigned char ${SYMBOL}[] = {\n    ${bytes}\n};\n"
  "extern const std::size_t ${SYMBOL}_SIZE = ${size};\n")
