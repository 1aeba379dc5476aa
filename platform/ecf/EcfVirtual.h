#pragma once
// The virtual fiscal printer: a software fiscal printer behind IEcfDriver.
//
// Its fiscal memory (MemoriaFiscal.h) lives in one file given at construction, normally
// Caminhos::Dat() + "ecf/memoria.json"; it is created on the first activation (serial number,
// user data and terminal number from the configuration below) and survives restarts. Its key
// pair for the EAD signature of the files it hands out lives beside it, in the folder
// kPastaChaveEad (AssinaturaEad.h), made on first use. What it
// prints goes to an IEcfSaida (a plain-text file by default).
//
// Rules it keeps, as fiscal printers do:
//  - every document takes the next COO; coupons the next CCF; reports and vouchers the GNF;
//  - the grand total (GT) only grows: it adds the gross sales; cancellations and discounts are
//    separate totals; the day's partial totals per tax rate hold the net sales;
//  - a Z reduction closes the movement and locks the printer until midnight; a movement left
//    open from a previous day must be reduced before any new document ("RequerZ");
//  - tax rates can only be programmed while the day has no movement;
//  - the daylight-saving flag only changes while the day has no movement;
//  - every command is written to the fiscal memory before it returns: a crash in the middle of
//    a coupon leaves the coupon open, and the next start finds the printer in the sale state.
#include <functional>
#include <string>

#include "platform/ecf/EcfDriver.h"
#include "platform/ecf/EcfSaida.h"
#include "platform/ecf/MemoriaFiscal.h"

struct EcfVirtualConfig {
    std::string CaminhoMemoria;  // required
    IEcfSaidaPtr Saida;          // default: EcfSaidaArquivo(<memoria folder>/impressao.txt)
    std::string Marca;           // recorded in the memory when it is created
    std::string Modelo = "VIRTUAL";
    // The port the device answers on; empty = whatever port it is given.
    std::string PortaDispositivo;
    // The CAT 52 model code that starts the day file's name ("MODELO" of section "ECF").
    std::string CodigoModeloCAT52 = "111";
    int Colunas = 48;

    // Used only when the memory file is created.
    std::string NumSerie;  // empty: derived from the memory path
    int NumECF = -9999;    // -9999: not set
    std::string CNPJ, IE, IM, RazaoSocial, NomeFantasia, Endereco;

    // Models that want an X reading before the day's first document.
    bool ExigeLeituraX = false;
    // The drawer: after AbreGaveta, GavetaAberta() answers open this many times, then closed.
    int GavetaFechaAposLeituras = 1;
    // The drawer sensor's signal as the hardware gives it (DefineSinalGavetaInvertido must match).
    bool SensorGavetaInvertido = false;
};

inline constexpr const char* kPastaChaveEad = "chave-ead";

class EcfVirtual : public IEcfDriver {
  public:
    explicit EcfVirtual(EcfVirtualConfig config);
    ~EcfVirtual() override;

    // connection
    std::string Porta() const override { return porta_; }
    void DefinePorta(const std::string& porta) override { porta_ = porta; }
    void DefineParametros(const std::string& p) override { parametros_ = p; }
    void DefineTimeout(int s) override { timeout_ = s; }
    bool AcharPorta(int timeoutSegundos) override;
    void Ativar() override;
    void Desativar() override;
    bool Ativo() const override { return ativo_; }
    void DefineOnPoucoPapel(std::function<void()> evento) override { poucoPapelEvento_ = evento; }

    // identity and counters
    EstadoECF Estado() override;
    int NumECF() override;
    std::string NumSerie() override;
    std::string NumCupom() override;
    std::string NumCOO() override;
    std::string NumCRZ() override;
    std::string NumCRO() override;
    std::string NumCCF() override;
    std::string NumGNF() override;
    Currency GrandeTotal() override;
    Currency VendaBruta() override;
    EcfRelogio DataHora() override;
    std::string DataMovimento() override;
    Currency Subtotal() override;
    Currency TotalPago() override;

    // fiscal coupon
    void AbreCupom(const std::string& cpf, const std::string& nome, const std::string& endereco) override;
    void VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquota,
                   double quantidade, Currency valorUnitario, Currency valorDescontoAcrescimo,
                   const std::string& unidade, const std::string& tipoDescontoAcrescimo,
                   const std::string& descontoAcrescimo) override;
    void CancelaItemVendido(int numItem) override;
    void SubtotalizaCupom(Currency descontoAcrescimo) override;
    void EfetuaPagamento(const std::string& codFormaPagto, Currency valor,
                         const std::string& observacao) override;
    void IdentificaConsumidor(const std::string& cpf, const std::string& nome,
                              const std::string& endereco) override;
    void IdentificaOperador(const std::string& nome) override;
    void FechaCupom(const std::string& observacao) override;
    void CancelaCupom() override;

    // linked voucher and managerial report
    void AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto,
                            Currency valor) override;
    void LinhaCupomVinculado(const std::vector<std::string>& linhas) override;
    void CupomVinculado(const std::string& coo, const std::string& codFormaPagto, Currency valor,
                        const std::vector<std::string>& linhas, int vias) override;
    void AbreRelatorioGerencial(int indice) override;
    void LinhaRelatorioGerencial(const std::vector<std::string>& linhas) override;
    void RelatorioGerencial(const std::vector<std::string>& linhas, int vias, int indice) override;
    void FechaRelatorio() override;

    // non-fiscal voucher
    void AbreNaoFiscal(const std::string& cpf, const std::string& nome, const std::string& endereco) override;
    void RegistraItemNaoFiscal(const std::string& codCNF, Currency valor,
                               const std::string& observacao) override;
    void SubtotalizaNaoFiscal(Currency descontoAcrescimo) override;
    void EfetuaPagamentoNaoFiscal(const std::string& codFormaPagto, Currency valor,
                                  const std::string& observacao) override;
    void FechaNaoFiscal(const std::string& observacao) override;
    void CancelaNaoFiscal() override;

    // readings
    void LeituraX() override;
    void ReducaoZ(std::optional<EcfRelogio> dataHora) override;
    void LeituraMemoriaFiscal(const std::string& dataIni, const std::string& dataFim,
                              bool simplificada) override;
    void LeituraMemoriaFiscal(int crzIni, int crzFim, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(const std::string& dataIni, const std::string& dataFim,
                                    const std::string& arquivo, bool simplificada) override;
    void LeituraMemoriaFiscalSerial(int crzIni, int crzFim, const std::string& arquivo,
                                    bool simplificada) override;
    std::string ArquivoCAT52(const std::string& data, const std::string& pasta) override;

    // daylight saving
    bool HorarioVerao() override;
    void MudaHorarioVerao() override;
    void MudaHorarioVerao(bool ligado) override;

    // drawer, paper
    void AbreGaveta() override;
    bool GavetaAberta() override;
    bool SinalGavetaInvertido() const override { return sinalGavetaInvertido_; }
    void DefineSinalGavetaInvertido(bool inv) override { sinalGavetaInvertido_ = inv; }
    void PulaLinhas(int linhas) override;
    void CortaPapel(bool parcial) override;
    int LinhasEntreCupons() const override { return linhasEntreCupons_; }
    void DefineLinhasEntreCupons(int l) override { linhasEntreCupons_ = l < 0 ? 0 : l; }
    bool AguardaImpressao() const override { return aguardaImpressao_; }
    void DefineAguardaImpressao(bool a) override { aguardaImpressao_ = a; }

    // tables
    void CarregaFormasPagamento() override;
    const std::vector<FormaPagamento>& FormasPagamento() override;
    std::optional<FormaPagamento> AchaFPGDescricao(const std::string& descricao) override;
    std::optional<FormaPagamento> AchaFPGIndice(const std::string& indice) override;
    std::string ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado,
                                       const std::string& posicao) override;
    void CarregaAliquotas() override;
    const std::vector<AliquotaECF>& Aliquotas() override;
    void LerTotaisAliquota() override;
    std::optional<AliquotaECF> AchaICMSAliquota(double aliquota, char tipo) override;
    std::string ProgramaAliquota(double aliquota, char tipo, const std::string& posicao) override;
    void CarregaComprovantesNaoFiscais() override;
    const std::vector<ComprovanteNaoFiscal>& ComprovantesNaoFiscais() override;
    std::optional<ComprovanteNaoFiscal> AchaCNFDescricao(const std::string& descricao) override;
    std::string ProgramaComprovanteNaoFiscal(const std::string& descricao,
                                             const std::string& posicao) override;
    void CarregaRelatoriosGerenciais() override;
    const std::vector<RelatorioGerencialECF>& RelatoriosGerenciais() override;
    std::optional<RelatorioGerencialECF> AchaRGDescricao(const std::string& descricao) override;
    std::string ProgramaRelatorioGerencial(const std::string& descricao, const std::string& posicao) override;

    // ---- beyond the driver interface: the device's own service functions -----------------
    // A technical intervention (CRO + 1): sets the terminal number and/or a new user (shop).
    // Only while the day has no movement.
    void IntervencaoTecnica(std::optional<int> numEcf, std::optional<ecf::UsuarioMF> usuario);
    // Paper running low: the paper-low event fires at the next printed document.
    void DefinePoucoPapel(bool pouco) { poucoPapel_ = pouco; }
    // A copy of the fiscal memory as it stands (tests, diagnostics).
    const ecf::MemoriaFiscal& Memoria() const { return mf_; }
    const std::string& CaminhoMemoria() const { return cfg_.CaminhoMemoria; }

  private:
    // state
    EstadoECF estadoAtual() const;
    void exigeAtivo() const;
    void exige(std::initializer_list<EstadoECF> permitidos, const char* comando) const;
    std::string hoje() const;
    std::string agoraTs() const;
    void salva();

    // documents
    ecf::DocumentoMF& abreDocumento(const std::string& tipo, const char* comando);
    void fechaDocumento();
    ecf::DocumentoMF& aberto(const char* tipo, const char* comando);
    void cabecalho(const ecf::DocumentoMF& doc, const std::string& titulo);
    void rodape();
    void linha(const std::string& t, EcfFormato f = {});
    void separador(char c = '-');
    void fimImpressao();

    // coupon internals
    struct Totalizador {
        std::string codigo;
        bool iss = false;
    };
    Totalizador resolveAliquota(const std::string& aliquota) const;
    void cancelaCupomAberto();
    void cancelaUltimoCupom();
    void estornaTotais(const ecf::DocumentoMF& cf);
    void imprimeTotaisDia(const ecf::MovimentoMF& mov, const std::string& titulo);
    void imprimeReducao(const ecf::ReducaoMF& rz, bool completa);
    std::vector<const ecf::ReducaoMF*> reducoesPorData(const std::string& ini, const std::string& fim) const;
    std::vector<const ecf::ReducaoMF*> reducoesPorCRZ(int ini, int fim) const;
    std::vector<std::string> textoLMF(const std::vector<const ecf::ReducaoMF*>& rz,
                                      const std::string& periodo, bool simplificada) const;
    void imprimeLMF(const std::vector<std::string>& linhas);
    std::string pastaDocumentos() const;

    EcfVirtualConfig cfg_;
    ecf::MemoriaFiscal mf_;
    std::string porta_, parametros_;
    int timeout_ = 15;
    bool ativo_ = false;
    bool aguardaImpressao_ = false;
    int linhasEntreCupons_ = 0;
    bool sinalGavetaInvertido_ = false;
    bool gavetaAberta_ = false;
    int leiturasAteFechar_ = 0;
    bool poucoPapel_ = false;
    std::function<void()> poucoPapelEvento_;

    std::vector<FormaPagamento> formas_;
    std::vector<AliquotaECF> aliquotas_;
    std::vector<ComprovanteNaoFiscal> cnfs_;
    std::vector<RelatorioGerencialECF> rgs_;
    bool formasCarregadas_ = false, aliquotasCarregadas_ = false, cnfsCarregados_ = false,
         rgsCarregados_ = false;
};
