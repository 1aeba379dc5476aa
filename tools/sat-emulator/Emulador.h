#pragma once
// The SAT emulator's inside: its state file, its fault switches, the checks of the sale
// data, the completion and signature of the CF-e. The library's C functions are in
// Emulador.cpp; README.md tells how to run it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sat_emulador {

// Operation states of the unit (ESTADO_OPERACAO of the status answer).
enum EstadoOperacao {
    Desbloqueado = 0,
    BloqueioSefaz = 1,
    BloqueioContribuinte = 2,
    BloqueioAutonomo = 3,
    BloqueioDesativacao = 4,
};

struct Estado {
    bool ativado = true;
    std::string codigoAtivacao = "47158203";
    std::string cnpjEmitente = "11111111111111";
    std::string ieEmitente = "111111111111";
    std::string nomeEmitente = "EMPRESA EMULADA DO SAT LTDA";
    std::string fantasiaEmitente = "LOJA EMULADA";
    std::string lgr = "RUA DAS AMOSTRAS", nro = "100", bairro = "CENTRO", mun = "SAO PAULO", cep = "01001000";
    std::string cUF = "35";
    std::string serie = "900004019";
    std::string versaoSB = "01.00.00";
    std::string versaoLayout = "00.08";
    int tpAmb = 2;
    // AssociarAssinatura: empty until associated (then signAC and both CNPJs are checked).
    std::string cnpjSwHouse, assinaturaAC;
    int estadoOperacao = Desbloqueado;
    int ultimoCFe = 0;  // nCFe of the last document issued (sales and cancellations share it)
    int primeiroCFe = 0;
    std::string dhUltimoCFe;       // yyyymmddhhnnss
    std::string chaveUltimaVenda;  // "CFe" + key of the last sale
    std::string dhUltimaVenda;
    std::string docUltimaVenda;  // buyer of the last sale
    std::string vCFeUltimaVenda;
    bool ultimaVendaCancelada = false;
    // Answers by session (the last ones), for ConsultarNumeroSessao.
    std::map<int, std::string> respostas;
    std::vector<int> ordemSessoes;
    std::vector<std::string> log;
};

// Where the emulator keeps its files: $SAT_EMULADOR_DIR, else the library's own folder.
std::string PastaEstado();
Estado LeEstado();
bool GravaEstado(const Estado& e, bool sincroniza = true);

// The fault switches: $SAT_EMULADOR_FALHAS (comma-separated) and the lines of
// <PastaEstado>/sat-emulador.falhas.
struct Falhas {
    bool ocupado = false;
    int bloqueio = Desbloqueado;     // forced operation state
    bool bloqueioDoArquivo = false;  // the forced state came from the file (unblock removes it)
    bool certificadoVencido = false;
    int diasSemComunicacao = 0;
    bool recusaVenda = false;         // every sale while set
    bool recusaProximaVenda = false;  // one sale (file only: removed once used)
    std::string morreEm;              // a function name: the process dies after storing its answer
    std::string morreAntes;           // a function name: the process dies before doing anything
    int ativacao = 0;                 // AtivarSAT answers 04<ativacao> (e.g. 4 = 04004, use ceased)
    int atrasoMs = 0;                 // every call takes this long (the unit working)
};
Falhas LeFalhas();
// Takes a line out of the switch file.
void RetiraFalha(const std::string& prefixo);

// The emulator's clock: $SAT_EMULADOR_AGORA ("yyyymmddhhnnss") or the legal time of the
// unit's state (its cUF; a unit keeps the time of the state it serves, whatever zone the
// machine it is plugged into was set to).
std::string Agora(const Estado& e);
// yyyymmddhhnnss plus or minus seconds.
std::string SomaSegundos(const std::string& dh, int64_t segundos);
int64_t SegundosEntre(const std::string& de, const std::string& ate);

// ---- signing (EmuladorAssinatura.cpp) -------------------------------------------------------
// The test key and certificate: $SAT_EMULADOR_CHAVE / $SAT_EMULADOR_CERTIFICADO, else
// emulador.key / emulador.crt beside the library or in PastaEstado().
bool CarregaChave(std::string& erro);
// RSA-SHA256 of `dados`, base64.
std::string AssinaBase64(const std::string& dados);
// The certificate body (base64 of the DER), for KeyInfo.
std::string CertificadoBase64();
// The certificate's validity, yyyymmddhhnnss.
std::string CertificadoEmissao();
std::string CertificadoVencimento();
// Signs the document whose root holds infCFe (serialised without formatting): answers the
// whole signed XML, or empty with `erro`.
std::string AssinaCFe(const std::string& xml, std::string& erro);
std::string Sha256Base64(const std::string& dados);
std::string Base64(const std::string& dados);

// ---- the sale (EmuladorVenda.cpp) -----------------------------------------------------------
struct ResultadoVenda {
    int codigo = 6000;  // EEEEE
    std::string cccc = "0000";
    std::string mensagem;
    std::string cfe;    // the signed CF-e
    std::string chave;  // "CFe" + key
    std::string timeStamp, valorTotal, documento, assinaturaQR;
};
ResultadoVenda ProcessaVenda(Estado& e, const std::string& dados);
ResultadoVenda ProcessaCancelamento(Estado& e, const std::string& chave, const std::string& dados);

// ---- the end-to-end test (EmuladorTeste.cpp) ------------------------------------------------
// The answer of TesteFimAFim to `dados` on an active, unblocked unit: the test sale checked
// and signed as a sale is, on a copy of the state, so the test neither spends a number nor
// becomes the last sale (it cannot be cancelled).
std::string RespostaTesteFimAFim(int sessao, const Estado& e, const std::string& dados);

bool CnpjValido(const std::string& cnpj);
bool CpfValido(const std::string& cpf);

}  // namespace sat_emulador
