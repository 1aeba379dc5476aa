/*
 * Builds the terminal's identity and uses the back office's login service to get and release a
 * token. Each call goes through a fresh factory and client.
 */
#include "backoffice/Token.h"

#include <cstdio>

#include "backoffice/tavri.controller.servicos.factory.h"

namespace {
constexpr const char* kSistema = "REZARA";
constexpr const char* kPrefixoConexao = "Erro de Conexão : ";
}  // namespace

std::string IdentifTerminal(int filial, int pdv, const std::string& dspFiscal) {
    char b[64];
    // Three digits each, zero padded: branch 7, terminal 12 and "SAT" give "<FIL>007<PDV>012SAT".
    std::snprintf(b, sizeof b, "<FIL>%03d<PDV>%03d", filial, pdv);
    return b + dspFiscal;
}

std::string PegaToken(int filial, int pdv, const std::string& dspFiscal) {
    try {
        auto login = TControllerServicoFactory::New()->Login();
        login->Sistema(kSistema).Identif(IdentifTerminal(filial, pdv, dspFiscal));
        if (!login->LoginIOT()) {
            std::string erro, native;
            login->Servico().Erro(erro);
            login->Servico().Native(native);
            // This throw is caught just below and wrapped again, so the caller sees the connection
            // prefix before the error and native text.
            throw EServico(erro + " - " + native);
        }
        std::string token;
        login->getToken(token);
        return token;
    } catch (const std::exception& e) {
        throw EServico(kPrefixoConexao + std::string(e.what()));
    }
}

int Deslogar(const std::string& token) {
    try {
        auto login = TControllerServicoFactory::New()->Login();
        login->Token(token).Logout();
        return 0;
    } catch (...) {
        return -1;
    }
}
