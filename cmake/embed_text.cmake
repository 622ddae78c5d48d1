# Writes a C++ source defining `const char* const NAME` for each input file, so that text
# files (the translation catalogues) are compiled into the program unchanged.
# Usage: cmake -DOUTPUT=out.cc -DINPUTS="NAME=path;NAME=path" -P embed_text.cmake
set(content "// Generated from the files named below; do not edit.\nnamespace kestro {\n")
foreach(pair IN LISTS INPUTS)
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  file(READ "${path}" text)
  string(APPEND content "extern const char* const ${name};\n")
  string(APPEND content "const char* const ${name} = R\"kestro_embed(${text})kestro_embed\";\n")
endforeach()
string(APPEND content "}  // namespace kestro\n")
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
