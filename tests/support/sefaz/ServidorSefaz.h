#pragma once
// The SEFAZ stand-in (tools/sefaz-server) started for one test on free loopback ports and
// stopped by its pid, with the test PKI (made once per build tree by
// tools/sefaz-server/certs-teste.sh), and notes signed the way the authority expects, by
// the xmlsec1 command-line program (an outside signer: what it signs, our client must carry
// untouched).
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sefazteste {

// The test PKI folder (ca.pem, servidor.pem/.key, a1.p12, a1-legado.p12, a1.pem/.key,
// estranho.p12); made on first use, shared by the test processes of a build.
const std::string& Pki();
constexpr const char* kSenhaA1 = "1234";
constexpr const char* kCnpj = "11222333000181";
// The CSC the test emitter registered with the stand-in (the branch's in the terminal's tests).
constexpr const char* kIdCsc = "000001";
constexpr const char* kCsc = "0123456789ABCDEF0123456789ABCDEF";
// The NF-e 4.00 schemas of the source tree.
std::string Esquemas();

class ServidorSefaz {
  public:
    ServidorSefaz() = default;
    ~ServidorSefaz() { Para(); }
    ServidorSefaz(const ServidorSefaz&) = delete;
    ServidorSefaz& operator=(const ServidorSefaz&) = delete;

    // Starts server.py (--port 0 --control-port 0, the test emitter's CSC, the emission-time
    // rule) plus the extra arguments; waits until it listens.
    void Inicia(const std::vector<std::string>& extra = {});
    void Para();
    bool Ativo() const { return pid_ > 0; }
    int Porta() const { return porta_; }
    // The control port (plain HTTP on loopback: GET/POST /__control).
    int PortaControle() const { return controle_; }
    // https://127.0.0.1:<port>/ws/<service>.asmx
    std::string Url(const std::string& servico) const;

    nlohmann::json Estado() const;                      // GET /__control
    void Controle(const nlohmann::json& pedido) const;  // POST /__control
    void Falha(const std::string& nome, const std::string& valor = "") const {
        Controle({{"fault", nome}, {"value", valor}});
    }
    void Limpa(const std::string& nome) const { Controle({{"clear", nome}}); }
    // The notes the authority holds (access key -> record).
    nlohmann::json Notas() const { return Estado()["notas"]; }

  private:
    pid_t pid_ = -1;
    int porta_ = 0;
    int controle_ = 0;
};

// ---- notes for the tests -----------------------------------------------------------------

// Access key of the test emitter's note (SP, 2026-12, series 1).
std::string Chave(int nNF, int tpEmis, int cNF);
// A complete NFC-e (homologation, one item of 10.00) signed by xmlsec1 with a1.pem; tpEmis 9
// carries dhCont/xJust. Answers the signed NFe element without the XML declaration.
std::string NotaAssinada(int nNF, int tpEmis = 1, int cNF = 12345678);
// Signs a note as it stands (an unsigned note with its signature template, e.g. one re-made
// for contingency); a tpEmis 9 note gets the offline form of the QR code first.
std::string AssinaNota(const std::string& nota);
// Signs an `evento` element (Signature appended inside it, referencing infEvento).
std::string AssinaEvento(const std::string& evento);
// xmllint --schema <schemas>/<xsd>: empty when valid, else its message.
std::string ValidaComXmllint(const std::string& xml, const std::string& xsd);

}  // namespace sefazteste
