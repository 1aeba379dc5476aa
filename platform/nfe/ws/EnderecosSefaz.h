#pragma once
// The web-service addresses of the NFC-e authorities, per state and environment.
//
// The table is a data file carried inside the program (nfce-ws.ini, platform/nfe/dados) in
// INI form, one section per state and environment:
//
//   [SP-2]                 ; state, "-", 1 production / 2 homologation
//   NFeAutorizacao4=https://...
//   NFeConsultaProtocolo4=https://...
//   NFeStatusServico4=https://...
//   NFeRecepcaoEvento4=https://...
//   NFeInutilizacao4=https://...
//   USA=SVRS               ; optional: take the services missing here from section SVRS-2
//
// An installation reads the program's table, then <root>/dat/nfce-ws.ini when one was put
// there (an older layout), then <root>/dat/nfce-ws.local.ini (same form), whose entries
// override single addresses: an authority that moved before the next release, or a
// laboratory's stand-in.
#include <istream>
#include <map>
#include <string>

namespace nfe::ws {

enum class TServicoSefaz { Autorizacao, ConsultaProtocolo, StatusServico, RecepcaoEvento, Inutilizacao };

// "NFeAutorizacao4" ...: the service name, which is also the key in the table and the last
// part of the WSDL namespace.
const char* NomeServico(TServicoSefaz s);
// "nfeAutorizacaoLote" ...: the SOAP method.
const char* MetodoServico(TServicoSefaz s);

class TEnderecosSefaz {
  public:
    // Reads a table file; entries already present are replaced (so the local file goes last).
    // False when the file cannot be read (an absent file changes nothing).
    bool Carrega(const std::string& arquivo);
    void CarregaTexto(std::istream& in);
    // The table carried inside the program.
    static TEnderecosSefaz DoPrograma();
    // The program's table and the files of an installation's dat/ folder (see above).
    static TEnderecosSefaz DaInstalacao(const std::string& pastaDat);

    void Define(const std::string& uf, int ambiente, TServicoSefaz s, const std::string& url);
    // The address, following USA= to the shared authority; empty when unknown.
    std::string Url(const std::string& uf, int ambiente, TServicoSefaz s) const;
    // The authority whose section gave that address ("SP", "SVRS"); empty when unknown.
    std::string Autoridade(const std::string& uf, int ambiente, TServicoSefaz s) const;

  private:
    struct TResolvido {
        std::string autoridade, url;
    };
    TResolvido Resolve(const std::string& uf, int ambiente, TServicoSefaz s) const;
    // section ("SP-2") -> key -> value
    std::map<std::string, std::map<std::string, std::string>> secoes_;
};

}  // namespace nfe::ws
