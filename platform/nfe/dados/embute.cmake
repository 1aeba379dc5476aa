# Writes SAIDA: a C++ source holding each file of ARQUIVOS (a ';' list) as a raw string,
# so the program carries the NF-e schemas and its tables without depending on the
# source tree at run time.
file(WRITE "${SAIDA}.tmp" "// Generated from platform/nfe/schemas and platform/nfe/dados; do not edit.\n"
     "#include \"platform/nfe/dados/Dados.h\"\nnamespace nfe {\nconst std::vector<TArquivoEmbutido>& ArquivosEmbutidos() {\n"
     "    static const std::vector<TArquivoEmbutido> v = {\n")
foreach(_f ${ARQUIVOS})
  get_filename_component(_n "${_f}" NAME)
  file(READ "${_f}" _c)
  string(FIND "${_c}" ")NFEDADO\"" _ruim)
  if(NOT _ruim EQUAL -1)
    message(FATAL_ERROR "${_f} contém o delimitador")
  endif()
  file(APPEND "${SAIDA}.tmp" "        {\"${_n}\", R\"NFEDADO(${_c})NFEDADO\"},\n")
endforeach()
file(APPEND "${SAIDA}.tmp" "    };\n    return v;\n}\n}  // namespace nfe\n")
file(RENAME "${SAIDA}.tmp" "${SAIDA}")
