# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the phrase banks into the program: the text of assets/frasi.txt as
# a string in a C++ source, with the number of levels it holds.
#   cmake -DFRASI=assets/frasi.txt -DUSCITA=frasi.cpp -P tools/frasi-in-cpp.cmake
file(READ "${FRASI}" testo)
string(REGEX MATCHALL "\n\\[Livello [0-9]+\\]" livelli "\n${testo}")
list(LENGTH livelli quanti)
if(testo MATCHES "\\)frasi\"")
  message(FATAL_ERROR "${FRASI}: the text holds the string's own end marker")
endif()
file(WRITE "${USCITA}.nuovo"
  "// Generated from assets/frasi.txt by tools/frasi-in-cpp.cmake: edit that file.\n"
  "#include \"phrases/TestoFrasi.h\"\n\n"
  "namespace tastiella {\n"
  "const std::string_view kTestoFrasi = R\"frasi(${testo})frasi\";\n"
  "const int kLivelliNelTesto = ${quanti};\n"
  "} // namespace tastiella\n")
file(COPY_FILE "${USCITA}.nuovo" "${USCITA}" ONLY_IF_DIFFERENT)
file(REMOVE "${USCITA}.nuovo")
