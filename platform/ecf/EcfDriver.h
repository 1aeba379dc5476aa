#pragma once
// The fiscal printer ("ECF") as the fiscal core drives it.
//
// One interface for every brand; the brand named in config.ini ("MARCA" of "ECF") only picks the
// model behind it (EcfModelos.h). Units: money is Currency (amounts are truncated to two places
// by the printer, as fiscal printers do); quantities and tax rates are double; dates and times are
// the workstation's local time, read through the system port (Sistema().Agora()).
//
// Legal order of calls for a sale:
//   Estado() == Livre
//   AbreCupom -> VendeItem* (CancelaItemVendido*) -> SubtotalizaCupom -> EfetuaPagamento+
//   -> [IdentificaConsumidor] -> FechaCupom -> [CupomVinculado | AbreCupomVinculado ...]
//   CancelaCupom at any point of an open coupon, or right after it closed (only linked
//   vouchers may have followed it).
// Other documents: AbreRelatorioGerencial -> LinhaRelatorioGerencial* -> FechaRelatorio;
//   AbreNaoFiscal -> RegistraItemNaoFiscal+ -> SubtotalizaNaoFiscal -> EfetuaPagamentoNaoFiscal+
//   -> FechaNaoFiscal; LeituraX; ReducaoZ (closes the day: the printer then refuses documents
//   until the next day).
//
// Every refusal or device failure raises EcfErro with the text the operator is shown.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Currency.h"

class EcfErro : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class EstadoECF {
    NaoInicializada,  // driver not active
    Desconhecido,     // the printer answered nothing sensible
    Livre,
    Venda,
    Pagamento,
    Relatorio,  // managerial report or linked voucher open
    Bloqueada,  // Z reduction done: no documents until midnight
    RequerZ,    // the movement of a previous day was not reduced
    RequerX,    // the model wants an X reading before the day's first document
    NaoFiscal,  // non-fiscal voucher open
};

// The state as the fiscal core names it: "Livre", "Venda", "Pagamento", "Relatorio",
// "Bloqueada", "RequerZ", "RequerX"; "NaoFiscal" for an open non-fiscal voucher; empty otherwise.
std::string EstadoTexto(EstadoECF e);

struct FormaPagamento {
    std::string Indice;  // "01".."20"
    std::string Descricao;
    bool PermiteVinculado = false;
    Currency Total;  // the day's total (after CarregaFormasPagamento / LerTotaisFormaPagamento)
};

struct AliquotaECF {
    std::string Indice;   // "01".."16"
    char Tipo = 'T';      // 'T' ICMS, 'S' ISSQN
    double Aliquota = 0;  // percent
    Currency Total;       // the day's partial totaliser
};

struct ComprovanteNaoFiscal {
    std::string Indice;
    std::string Descricao;
    bool PermiteVinculado = false;
    Currency Total;
};

struct RelatorioGerencialECF {
    std::string Indice;
    std::string Descricao;
    int Contador = 0;
};

using EcfRelogio = std::chrono::system_clock::time_point;

class IEcfDriver {
  public:
    virtual ~IEcfDriver() = default;

    // ---- connection -----------------------------------------------------------------------
    virtual std::string Porta() const = 0;
    virtual void DefinePorta(const std::string& porta) = 0;
    // "BAUD=115200" and the like; kept for the serial models.
    virtual void DefineParametros(const std::string& parametros) = 0;
    virtual void DefineTimeout(int segundos) = 0;
    // Looks for the printer on the serial ports ("COM0" in config.ini); true when found, and
    // Porta() is then where it answered.
    virtual bool AcharPorta(int timeoutSegundos) = 0;
    virtual void Ativar() = 0;
    virtual void Desativar() = 0;
    virtual bool Ativo() const = 0;
    virtual void DefineOnPoucoPapel(std::function<void()> evento) = 0;

    // ---- identity and counters ----------------------------------------------------------
    virtual EstadoECF Estado() = 0;
    virtual int NumECF() = 0;  // terminal number; -9999 when never set
    virtual std::string NumSerie() = 0;
    virtual std::string NumCupom() = 0;  // COO of the last (or open) document, six digits
    virtual std::string NumCOO() = 0;
    virtual std::string NumCRZ() = 0;
    virtual std::string NumCRO() = 0;
    virtual std::string NumCCF() = 0;
    virtual std::string NumGNF() = 0;
    virtual Currency GrandeTotal() = 0;
    virtual Currency VendaBruta() = 0;
    virtual EcfRelogio DataHora() = 0;
    virtual std::string DataMovimento() = 0;  // "yyyymmdd" of the open movement, empty when none
    virtual Currency Subtotal() = 0;          // total of the open coupon
    virtual Currency TotalPago() = 0;         // paid so far in the open coupon

    // ---- fiscal coupon ------------------------------------------------------------------
    virtual void AbreCupom(const std::string& cpf = {}, const std::string& nome = {},
                           const std::string& endereco = {}) = 0;
    // aliquota: "18" / "18,00" / "T18" / "T01" (index) / "S05" / "FF" / "II" / "NN".
    // tipoDescontoAcrescimo "$" (amount) or "%"; descontoAcrescimo "D" or "A".
    virtual void VendeItem(const std::string& codigo, const std::string& descricao,
                           const std::string& aliquota, double quantidade, Currency valorUnitario,
                           Currency valorDescontoAcrescimo = {}, const std::string& unidade = "UN",
                           const std::string& tipoDescontoAcrescimo = "$",
                           const std::string& descontoAcrescimo = "D") = 0;
    virtual void CancelaItemVendido(int numItem) = 0;
    // Negative = discount, positive = surcharge on the subtotal.
    virtual void SubtotalizaCupom(Currency descontoAcrescimo = {}) = 0;
    virtual void EfetuaPagamento(const std::string& codFormaPagto, Currency valor,
                                 const std::string& observacao = {}) = 0;
    virtual void IdentificaConsumidor(const std::string& cpf, const std::string& nome = {},
                                      const std::string& endereco = {}) = 0;
    virtual void IdentificaOperador(const std::string& nome) = 0;
    virtual void FechaCupom(const std::string& observacao = {}) = 0;
    // Cancels the open coupon, or the last one when nothing but linked vouchers followed it.
    virtual void CancelaCupom() = 0;

    // ---- linked voucher (CCD) and managerial report (RG) ---------------------------------
    virtual void AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto,
                                    Currency valor) = 0;
    virtual void LinhaCupomVinculado(const std::vector<std::string>& linhas) = 0;
    virtual void CupomVinculado(const std::string& coo, const std::string& codFormaPagto, Currency valor,
                                const std::vector<std::string>& linhas, int vias = 1) = 0;
    // indice 0 = the general report.
    virtual void AbreRelatorioGerencial(int indice = 0) = 0;
    virtual void LinhaRelatorioGerencial(const std::vector<std::string>& linhas) = 0;
    virtual void RelatorioGerencial(const std::vector<std::string>& linhas, int vias = 1, int indice = 0) = 0;
    // Closes the open managerial report or linked voucher.
    virtual void FechaRelatorio() = 0;

    // ---- non-fiscal voucher (CNF) --------------------------------------------------------
    virtual void AbreNaoFiscal(const std::string& cpf = {}, const std::string& nome = {},
                               const std::string& endereco = {}) = 0;
    virtual void RegistraItemNaoFiscal(const std::string& codCNF, Currency valor,
                                       const std::string& observacao = {}) = 0;
    virtual void SubtotalizaNaoFiscal(Currency descontoAcrescimo = {}) = 0;
    virtual void EfetuaPagamentoNaoFiscal(const std::string& codFormaPagto, Currency valor,
                                          const std::string& observacao = {}) = 0;
    virtual void FechaNaoFiscal(const std::string& observacao = {}) = 0;
    virtual void CancelaNaoFiscal() = 0;

    // ---- readings ------------------------------------------------------------------------
    virtual void LeituraX() = 0;
    // The day's closing. dataHora: the workstation's time, for the models that take it
    // (EcfModelo::ReducaoZComDataHora); empty for the others.
    virtual void ReducaoZ(std::optional<EcfRelogio> dataHora = std::nullopt) = 0;
    // Fiscal memory by movement date ("yyyymmdd") or by CRZ, printed or written to a file.
    virtual void LeituraMemoriaFiscal(const std::string& dataIni, const std::string& dataFim,
                                      bool simplificada) = 0;
    virtual void LeituraMemoriaFiscal(int crzIni, int crzFim, bool simplificada) = 0;
    virtual void LeituraMemoriaFiscalSerial(const std::string& dataIni, const std::string& dataFim,
                                            const std::string& arquivo, bool simplificada) = 0;
    virtual void LeituraMemoriaFiscalSerial(int crzIni, int crzFim, const std::string& arquivo,
                                            bool simplificada) = 0;
    // The CAT 52 day file of a reduced movement date ("yyyymmdd") into `pasta`; answers its path.
    virtual std::string ArquivoCAT52(const std::string& data, const std::string& pasta) = 0;

    // ---- daylight saving -----------------------------------------------------------------
    virtual bool HorarioVerao() = 0;
    virtual void MudaHorarioVerao() = 0;
    virtual void MudaHorarioVerao(bool ligado) = 0;

    // ---- drawer, paper -------------------------------------------------------------------
    virtual void AbreGaveta() = 0;
    virtual bool GavetaAberta() = 0;
    virtual bool SinalGavetaInvertido() const = 0;
    virtual void DefineSinalGavetaInvertido(bool invertido) = 0;
    virtual void PulaLinhas(int linhas) = 0;
    virtual void CortaPapel(bool parcial = false) = 0;
    virtual int LinhasEntreCupons() const = 0;
    virtual void DefineLinhasEntreCupons(int linhas) = 0;
    // On: every command returns after its printing is done.
    virtual bool AguardaImpressao() const = 0;
    virtual void DefineAguardaImpressao(bool aguarda) = 0;

    // ---- tables --------------------------------------------------------------------------
    virtual void CarregaFormasPagamento() = 0;
    virtual const std::vector<FormaPagamento>& FormasPagamento() = 0;
    virtual std::optional<FormaPagamento> AchaFPGDescricao(const std::string& descricao) = 0;
    virtual std::optional<FormaPagamento> AchaFPGIndice(const std::string& indice) = 0;
    // Answers the index given to the new form; posicao empty = the next free one.
    virtual std::string ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado,
                                               const std::string& posicao = {}) = 0;

    virtual void CarregaAliquotas() = 0;
    virtual const std::vector<AliquotaECF>& Aliquotas() = 0;
    virtual void LerTotaisAliquota() = 0;
    virtual std::optional<AliquotaECF> AchaICMSAliquota(double aliquota, char tipo = 'T') = 0;
    virtual std::string ProgramaAliquota(double aliquota, char tipo = 'T',
                                         const std::string& posicao = {}) = 0;

    virtual void CarregaComprovantesNaoFiscais() = 0;
    virtual const std::vector<ComprovanteNaoFiscal>& ComprovantesNaoFiscais() = 0;
    virtual std::optional<ComprovanteNaoFiscal> AchaCNFDescricao(const std::string& descricao) = 0;
    virtual std::string ProgramaComprovanteNaoFiscal(const std::string& descricao,
                                                     const std::string& posicao = {}) = 0;

    virtual void CarregaRelatoriosGerenciais() = 0;
    virtual const std::vector<RelatorioGerencialECF>& RelatoriosGerenciais() = 0;
    virtual std::optional<RelatorioGerencialECF> AchaRGDescricao(const std::string& descricao) = 0;
    virtual std::string ProgramaRelatorioGerencial(const std::string& descricao,
                                                   const std::string& posicao = {}) = 0;
};

using IEcfDriverPtr = std::shared_ptr<IEcfDriver>;
