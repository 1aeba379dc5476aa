#pragma once
// The files the NFC-e engine needs, carried inside the program: the official NF-e 4.00
// schemas (package PL_009_V4, see schemas/PL_009_V4/SOURCE.txt) and the table of QR code
// addresses. A new installation gets them under dat/ (SCHEMAS/ and nfce-urls.ini).
#include <string>
#include <vector>

namespace nfe {

struct TArquivoEmbutido {
    const char* nome;  // file name ("nfe_v4.00.xsd", "nfce-urls.ini")
    const char* conteudo;
};
const std::vector<TArquivoEmbutido>& ArquivosEmbutidos();

// One carried file by name; nullptr when none.
const char* ArquivoEmbutido(const std::string& nome);

// Writes into `pastaDat` (ending in '/') what is missing of SCHEMAS/*.xsd and
// nfce-urls.ini; files already there are never touched. Raises std::runtime_error
// naming the path it could not write.
void InstalaArquivosNFe(const std::string& pastaDat);

}  // namespace nfe
