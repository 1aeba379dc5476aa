#pragma once
// The files the NFC-e engine needs, carried inside the program: the official NF-e 4.00
// schemas (package PL_009_V4, see schemas/PL_009_V4/SOURCE.txt), the table of QR code
// addresses and the table of the authorities' web services (nfce-ws.ini, read through
// ws/EnderecosSefaz.h). A new installation gets the first two under dat/ (SCHEMAS/ and
// nfce-urls.ini); the web-service table is read from the program itself, so a new release's
// addresses reach every installation (the shop's changes go to dat/nfce-ws.local.ini).
#include <string>
#include <vector>

namespace nfe {

struct TArquivoEmbutido {
    const char* nome;  // file name ("nfe_v4.00.xsd", "nfce-urls.ini", "nfce-ws.ini")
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
