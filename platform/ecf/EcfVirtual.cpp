// The virtual fiscal printer: activation, state, counters, tables, drawer and paper, and the
// document frame every printed document shares. The coupon is in EcfVirtual_cupom.cpp, the
// readings and reports in EcfVirtual_relatorios.cpp.
#include "platform/ecf/EcfVirtual.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "common/ports/ISistema.h"
#include "platform/ecf/EcfTexto.h"

using namespace ecf;
namespace fs = std::filesystem;

namespace {
// Table sizes of a fiscal printer.
constexpr int kMaxFormas = 20;
constexpr int kMaxAliquotas = 16;
constexpr int kMaxCNF = 20;
constexpr int kMaxRG = 20;
// Descriptions a fiscal printer keeps (payment forms, reports, vouchers).
constexpr size_t kTamDescricao = 15;

std::string textoEstado(EstadoECF e) {
    switch (e) {
        case EstadoECF::NaoInicializada:
            return "ECF não está ativo";
        case EstadoECF::Desconhecido:
            return "ECF em estado desconhecido";
        case EstadoECF::Livre:
            return "nenhum documento aberto";
        case EstadoECF::Venda:
            return "Cupom Fiscal aberto";
        case EstadoECF::Pagamento:
            return "Cupom Fiscal em pagamento";
        case EstadoECF::Relatorio:
            return "Relatório aberto";
        case EstadoECF::Bloqueada:
            return "ECF bloqueado até 00:00 (Redução Z do dia já emitida)";
        case EstadoECF::RequerZ:
            return "Redução Z pendente";
        case EstadoECF::RequerX:
            return "Leitura X pendente";
        case EstadoECF::NaoFiscal:
            return "Comprovante Não Fiscal aberto";
    }
    return {};
}

std::string chave(const std::string& descricao) {
    return Maiusculas(CortaUtf8(Apara(descricao), kTamDescricao));
}

// Next free index "01".."max", or the requested one when free.
template <class T>
std::string indiceLivre(const std::vector<T>& tab, const std::string& posicao, int max,
                        const std::string& oque) {
    auto usado = [&](const std::string& idx) {
        return std::any_of(tab.begin(), tab.end(), [&](const T& t) { return t.Indice == idx; });
    };
    if (!Apara(posicao).empty()) {
        int p = 0;
        try {
            p = std::stoi(Apara(posicao));
        } catch (...) {
            p = 0;
        }
        if (p < 1 || p > max) throw EcfErro("Posição inválida para " + oque + ": " + posicao);
        std::string idx = Zeros(p, 2);
        if (usado(idx)) throw EcfErro("Posição " + idx + " já programada (" + oque + ")");
        return idx;
    }
    for (int p = 1; p <= max; ++p)
        if (!usado(Zeros(p, 2))) return Zeros(p, 2);
    throw EcfErro("Tabela cheia: " + oque);
}

template <class T>
void ordena(std::vector<T>& tab) {
    std::sort(tab.begin(), tab.end(), [](const T& a, const T& b) { return a.Indice < b.Indice; });
}
}  // namespace

std::string EstadoTexto(EstadoECF e) {
    switch (e) {
        case EstadoECF::Livre:
            return "Livre";
        case EstadoECF::Venda:
            return "Venda";
        case EstadoECF::Pagamento:
            return "Pagamento";
        case EstadoECF::Relatorio:
            return "Relatorio";
        case EstadoECF::Bloqueada:
            return "Bloqueada";
        case EstadoECF::RequerZ:
            return "RequerZ";
        case EstadoECF::RequerX:
            return "RequerX";
        case EstadoECF::NaoFiscal:
            return "NaoFiscal";
        default:
            return {};
    }
}

EcfVirtual::EcfVirtual(EcfVirtualConfig config) : cfg_(std::move(config)) {
    if (cfg_.CaminhoMemoria.empty()) throw EcfErro("Memória fiscal do ECF virtual não informada");
    if (cfg_.Colunas < 32) cfg_.Colunas = 32;
    if (!cfg_.Saida) {
        fs::path pasta = fs::path(cfg_.CaminhoMemoria).parent_path();
        cfg_.Saida = std::make_shared<EcfSaidaArquivo>((pasta / "impressao.txt").string(), cfg_.Colunas);
    }
    porta_ = cfg_.PortaDispositivo;
}

EcfVirtual::~EcfVirtual() = default;

// ---- connection ---------------------------------------------------------------------------

bool EcfVirtual::AcharPorta(int) {
    // The virtual device always answers, on its own port.
    porta_ = cfg_.PortaDispositivo.empty() ? "COM1" : cfg_.PortaDispositivo;
    return true;
}

void EcfVirtual::Ativar() {
    if (ativo_) return;
    if (!cfg_.PortaDispositivo.empty() && Apara(porta_) != cfg_.PortaDispositivo)
        throw EcfErro("ECF não responde na porta " + porta_);
    if (fs::exists(cfg_.CaminhoMemoria)) {
        mf_ = CarregaMemoria(cfg_.CaminhoMemoria);
    } else {
        // A new printer: its fiscal memory is initialised with the first user (the shop).
        mf_ = MemoriaFiscal{};
        std::string serie = cfg_.NumSerie;
        if (serie.empty()) {
            // Stable per memory file: the same path gives the same serial number.
            size_t h = std::hash<std::string>{}(fs::absolute(cfg_.CaminhoMemoria).string());
            serie = "VR" + Zeros(static_cast<long long>(h % 1000000000000000ULL), 18);
        }
        mf_.NumSerie = CortaUtf8(serie, 20);
        mf_.Marca = cfg_.Marca.empty() ? "VIRTUAL" : cfg_.Marca;
        mf_.Modelo = cfg_.Modelo;
        mf_.NumECF = cfg_.NumECF;
        std::string agora = agoraTs();
        mf_.DataHoraSB = agora;
        mf_.CRO = 1;
        mf_.Usuario = UsuarioMF{
            1,     cfg_.CNPJ, cfg_.IE,   cfg_.IM, cfg_.RazaoSocial, cfg_.NomeFantasia, cfg_.Endereco,
            agora, 1,         Currency()};
        // Fixed entries every fiscal printer comes with.
        mf_.Formas.push_back({"01", "DINHEIRO", false, {}});
        mf_.CNFs.push_back({"01", "SANGRIA", false, {}});
        mf_.CNFs.push_back({"02", "SUPRIMENTO", false, {}});
        mf_.Relatorios.push_back({"01", "RELATORIO GERAL", 0});
        GravaMemoria(cfg_.CaminhoMemoria, mf_);
    }
    ativo_ = true;
    formasCarregadas_ = aliquotasCarregadas_ = cnfsCarregados_ = rgsCarregados_ = false;
}

void EcfVirtual::Desativar() { ativo_ = false; }

// ---- state --------------------------------------------------------------------------------

std::string EcfVirtual::hoje() const { return AAAAMMDD(Local(Sistema().Agora())); }
std::string EcfVirtual::agoraTs() const { return AAAAMMDDHHNNSS(Local(Sistema().Agora())); }

EstadoECF EcfVirtual::estadoAtual() const {
    if (!ativo_) return EstadoECF::NaoInicializada;
    if (mf_.TemAberto) {
        const auto& t = mf_.Aberto.Tipo;
        if (t == "CF") return mf_.Aberto.Subtotalizado ? EstadoECF::Pagamento : EstadoECF::Venda;
        if (t == "CN") return EstadoECF::NaoFiscal;
        if (t == "CC" || t == "RG") return EstadoECF::Relatorio;
        return EstadoECF::Desconhecido;
    }
    std::string d = hoje();
    if (!mf_.Movimento.Vazio() && mf_.Movimento.Data < d) return EstadoECF::RequerZ;
    // ">=": a clock set back after the reduction does not reopen the day.
    if (!mf_.BloqueadaAte.empty() && mf_.BloqueadaAte >= d) return EstadoECF::Bloqueada;
    if (cfg_.ExigeLeituraX && !mf_.LeituraXFeita) return EstadoECF::RequerX;
    return EstadoECF::Livre;
}

EstadoECF EcfVirtual::Estado() { return estadoAtual(); }

void EcfVirtual::exigeAtivo() const {
    if (!ativo_) throw EcfErro(textoEstado(EstadoECF::NaoInicializada));
}

void EcfVirtual::exige(std::initializer_list<EstadoECF> permitidos, const char* comando) const {
    exigeAtivo();
    EstadoECF e = estadoAtual();
    for (EstadoECF p : permitidos)
        if (p == e) return;
    throw EcfErro(std::string(comando) + ": " + textoEstado(e));
}

void EcfVirtual::salva() { GravaMemoria(cfg_.CaminhoMemoria, mf_); }

int EcfVirtual::NumECF() {
    exigeAtivo();
    return mf_.NumECF;
}
std::string EcfVirtual::NumSerie() {
    exigeAtivo();
    return mf_.NumSerie;
}
std::string EcfVirtual::NumCupom() {
    exigeAtivo();
    return Zeros(mf_.COO, 6);
}
std::string EcfVirtual::NumCOO() { return NumCupom(); }
std::string EcfVirtual::NumCRZ() {
    exigeAtivo();
    return Zeros(mf_.CRZ, 6);
}
std::string EcfVirtual::NumCRO() {
    exigeAtivo();
    return Zeros(mf_.CRO, 6);
}
std::string EcfVirtual::NumCCF() {
    exigeAtivo();
    return Zeros(mf_.CCF, 6);
}
std::string EcfVirtual::NumGNF() {
    exigeAtivo();
    return Zeros(mf_.GNF, 6);
}
Currency EcfVirtual::GrandeTotal() {
    exigeAtivo();
    return mf_.GT;
}
Currency EcfVirtual::VendaBruta() {
    exigeAtivo();
    return mf_.Movimento.VendaBruta;
}
EcfRelogio EcfVirtual::DataHora() { return Sistema().Agora(); }
std::string EcfVirtual::DataMovimento() {
    exigeAtivo();
    return mf_.Movimento.Data;
}
Currency EcfVirtual::Subtotal() {
    exigeAtivo();
    if (!mf_.TemAberto) return {};
    return mf_.Aberto.Total();
}
Currency EcfVirtual::TotalPago() {
    exigeAtivo();
    if (!mf_.TemAberto) return {};
    return mf_.Aberto.Pago();
}

// ---- document frame -----------------------------------------------------------------------

void EcfVirtual::linha(const std::string& t, EcfFormato f) {
    cfg_.Saida->Linha(CortaUtf8(t, size_t(cfg_.Colunas)), f);
}

void EcfVirtual::separador(char c) { linha(std::string(size_t(cfg_.Colunas), c)); }

void EcfVirtual::fimImpressao() { cfg_.Saida->Descarrega(); }

ecf::DocumentoMF& EcfVirtual::abreDocumento(const std::string& tipo, const char* comando) {
    if (tipo == "LX")
        exige({EstadoECF::Livre, EstadoECF::RequerX}, comando);
    else
        exige({EstadoECF::Livre}, comando);
    if (poucoPapel_ && poucoPapelEvento_) poucoPapelEvento_();
    std::string agora = agoraTs();
    if (mf_.Movimento.Vazio()) {
        mf_.Movimento.Data = agora.substr(0, 8);
        mf_.Movimento.COOInicial = mf_.COO + 1;
    }
    DocumentoMF doc;
    doc.Tipo = tipo;
    doc.COO = ++mf_.COO;
    doc.Inicio = agora;
    doc.Operador = mf_.Operador;
    // Once anything else is printed, the last coupon can no longer be cancelled; its linked
    // vouchers are the exception.
    if (tipo != "CC") mf_.CFCancelavel = 0;
    mf_.Aberto = doc;
    mf_.TemAberto = true;
    return mf_.Aberto;
}

void EcfVirtual::fechaDocumento() {
    mf_.Aberto.Fim = agoraTs();
    mf_.Movimento.Documentos.push_back(mf_.Aberto);
    mf_.TemAberto = false;
    mf_.Aberto = DocumentoMF{};
    for (int i = 0; i < linhasEntreCupons_; ++i) cfg_.Saida->Linha("");
}

ecf::DocumentoMF& EcfVirtual::aberto(const char* tipo, const char* comando) {
    exigeAtivo();
    if (!mf_.TemAberto || mf_.Aberto.Tipo != tipo) {
        EstadoECF e = estadoAtual();
        throw EcfErro(std::string(comando) + ": " + textoEstado(e));
    }
    return mf_.Aberto;
}

void EcfVirtual::cabecalho(const DocumentoMF& doc, const std::string& titulo) {
    const auto& u = mf_.Usuario;
    if (!u.RazaoSocial.empty()) linha(u.RazaoSocial, {false, true, false});
    if (!u.NomeFantasia.empty()) linha(u.NomeFantasia, {false, true, false});
    if (!u.Endereco.empty()) linha(u.Endereco, {false, true, false});
    std::string ids = "CNPJ:" + u.CNPJ;
    if (!u.IE.empty()) ids += " IE:" + u.IE;
    linha(ids);
    if (!u.IM.empty()) linha("IM:" + u.IM);
    separador();
    std::string esq = DataHoraBR(doc.Inicio);
    std::string dir =
        (doc.Tipo == "CF" ? "CCF:" + Zeros(doc.CCF, 6) + " " : std::string()) + "COO:" + Zeros(doc.COO, 6);
    linha(DoisLados(esq, dir, cfg_.Colunas));
    linha(titulo, {true, true, true});
}

void EcfVirtual::rodape() {
    separador();
    if (!mf_.Operador.empty()) linha("OPERADOR: " + mf_.Operador);
    linha(DoisLados(mf_.Marca + " " + mf_.Modelo, mf_.Tipo, cfg_.Colunas));
    linha(
        DoisLados("VERSÃO:" + mf_.VersaoSB,
                  "ECF:" + Zeros(mf_.NumECF < 0 ? 0 : mf_.NumECF, 3) + " LJ:" + Zeros(mf_.Usuario.Numero, 4),
                  cfg_.Colunas));
    linha(DoisLados(DataHoraBR(agoraTs()), mf_.HorarioVerao ? "V" : "", cfg_.Colunas));
    linha(DoisLados("FAB:" + mf_.NumSerie, "BR", cfg_.Colunas));
}

// ---- daylight saving ----------------------------------------------------------------------

bool EcfVirtual::HorarioVerao() {
    exigeAtivo();
    return mf_.HorarioVerao;
}

void EcfVirtual::MudaHorarioVerao() {
    exigeAtivo();
    MudaHorarioVerao(!mf_.HorarioVerao);
}

void EcfVirtual::MudaHorarioVerao(bool ligado) {
    exigeAtivo();
    if (ligado == mf_.HorarioVerao) return;
    // A fiscal printer takes the change only between days: right after the Z reduction.
    if (mf_.TemAberto || !mf_.Movimento.Vazio())
        throw EcfErro("Horário de verão só pode ser alterado após a Redução Z");
    mf_.HorarioVerao = ligado;
    salva();
}

// ---- technical intervention ---------------------------------------------------------------

void EcfVirtual::IntervencaoTecnica(std::optional<int> numEcf, std::optional<UsuarioMF> usuario) {
    exigeAtivo();
    if (mf_.TemAberto || !mf_.Movimento.Vazio())
        throw EcfErro("Intervenção técnica só pode ser feita após a Redução Z");
    ++mf_.CRO;
    if (numEcf) mf_.NumECF = *numEcf;
    if (usuario) {
        UsuarioMF novo = *usuario;
        novo.DataHora = agoraTs();
        novo.CRO = mf_.CRO;
        novo.GT = mf_.GT;
        if (Apara(novo.CNPJ) != Apara(mf_.Usuario.CNPJ)) {
            mf_.UsuariosAnteriores.push_back(mf_.Usuario);
            novo.Numero = mf_.Usuario.Numero + 1;
        } else {
            novo.Numero = mf_.Usuario.Numero;
        }
        mf_.Usuario = novo;
    }
    salva();
}

// ---- drawer and paper ---------------------------------------------------------------------

void EcfVirtual::AbreGaveta() {
    exigeAtivo();
    cfg_.Saida->PulsoGaveta();
    fimImpressao();
    gavetaAberta_ = true;
    leiturasAteFechar_ = cfg_.GavetaFechaAposLeituras;
}

bool EcfVirtual::GavetaAberta() {
    exigeAtivo();
    if (gavetaAberta_) {
        if (leiturasAteFechar_ <= 0)
            gavetaAberta_ = false;
        else
            --leiturasAteFechar_;
    }
    // The sensor's raw signal, read with the polarity the driver was told.
    bool sinal = gavetaAberta_ != cfg_.SensorGavetaInvertido;
    return sinal != sinalGavetaInvertido_;
}

void EcfVirtual::PulaLinhas(int linhas) {
    exigeAtivo();
    for (int i = 0; i < linhas; ++i) cfg_.Saida->Linha("");
    fimImpressao();
}

void EcfVirtual::CortaPapel(bool parcial) {
    exigeAtivo();
    cfg_.Saida->Corta(parcial);
    fimImpressao();
}

// ---- tables -------------------------------------------------------------------------------

void EcfVirtual::CarregaFormasPagamento() {
    exigeAtivo();
    formas_ = mf_.Formas;
    for (auto& f : formas_) {
        auto it = mf_.Movimento.Formas.find(f.Indice);
        f.Total = it == mf_.Movimento.Formas.end() ? Currency() : it->second;
    }
    formasCarregadas_ = true;
}

const std::vector<FormaPagamento>& EcfVirtual::FormasPagamento() {
    if (!formasCarregadas_) CarregaFormasPagamento();
    return formas_;
}

std::optional<FormaPagamento> EcfVirtual::AchaFPGDescricao(const std::string& descricao) {
    std::string k = chave(descricao);
    if (k.empty()) return std::nullopt;
    for (const auto& f : FormasPagamento())
        if (chave(f.Descricao) == k) return f;
    return std::nullopt;
}

std::optional<FormaPagamento> EcfVirtual::AchaFPGIndice(const std::string& indice) {
    std::string idx = Apara(indice);
    if (idx.size() == 1) idx = "0" + idx;
    for (const auto& f : FormasPagamento())
        if (f.Indice == idx) return f;
    return std::nullopt;
}

std::string EcfVirtual::ProgramaFormaPagamento(const std::string& descricao, bool permiteVinculado,
                                               const std::string& posicao) {
    exigeAtivo();
    if (mf_.TemAberto) throw EcfErro("ProgramaFormaPagamento: " + textoEstado(estadoAtual()));
    std::string d = CortaUtf8(Apara(descricao), kTamDescricao);
    if (d.empty()) throw EcfErro("Descrição da forma de pagamento não informada");
    for (const auto& f : mf_.Formas)
        if (chave(f.Descricao) == chave(d)) throw EcfErro("Forma de pagamento já programada: " + d);
    std::string idx = indiceLivre(mf_.Formas, posicao, kMaxFormas, "formas de pagamento");
    mf_.Formas.push_back({idx, d, permiteVinculado, {}});
    ordena(mf_.Formas);
    salva();
    CarregaFormasPagamento();
    return idx;
}

void EcfVirtual::CarregaAliquotas() {
    exigeAtivo();
    aliquotas_ = mf_.Aliquotas;
    aliquotasCarregadas_ = true;
    LerTotaisAliquota();
}

const std::vector<AliquotaECF>& EcfVirtual::Aliquotas() {
    if (!aliquotasCarregadas_) CarregaAliquotas();
    return aliquotas_;
}

void EcfVirtual::LerTotaisAliquota() {
    exigeAtivo();
    if (!aliquotasCarregadas_) {
        CarregaAliquotas();
        return;
    }
    for (auto& a : aliquotas_) {
        std::string cod = a.Indice + a.Tipo + Zeros(std::llround(a.Aliquota * 100), 4);
        auto it = mf_.Movimento.Parciais.find(cod);
        a.Total = it == mf_.Movimento.Parciais.end() ? Currency() : it->second;
    }
}

std::optional<AliquotaECF> EcfVirtual::AchaICMSAliquota(double aliquota, char tipo) {
    long long alvo = std::llround(aliquota * 100);
    for (const auto& a : Aliquotas())
        if (a.Tipo == tipo && std::llround(a.Aliquota * 100) == alvo) return a;
    return std::nullopt;
}

std::string EcfVirtual::ProgramaAliquota(double aliquota, char tipo, const std::string& posicao) {
    exigeAtivo();
    tipo = char(std::toupper(static_cast<unsigned char>(tipo)));
    if (tipo != 'T' && tipo != 'S') throw EcfErro("Tipo de alíquota inválido (T ou S)");
    if (!(aliquota > 0 && aliquota < 100)) throw EcfErro("Alíquota inválida: " + FmtAliq(aliquota));
    // Rates are part of the day's totals: they change only between days.
    if (mf_.TemAberto || !mf_.Movimento.Vazio())
        throw EcfErro("Alíquota só pode ser programada após a Redução Z");
    long long alvo = std::llround(aliquota * 100);
    for (const auto& a : mf_.Aliquotas)
        if (a.Tipo == tipo && std::llround(a.Aliquota * 100) == alvo)
            throw EcfErro("Alíquota já programada: " + std::string(1, tipo) + FmtAliq(aliquota));
    std::string idx = indiceLivre(mf_.Aliquotas, posicao, kMaxAliquotas, "alíquotas");
    mf_.Aliquotas.push_back({idx, tipo, double(alvo) / 100.0, {}});
    ordena(mf_.Aliquotas);
    salva();
    CarregaAliquotas();
    return idx;
}

void EcfVirtual::CarregaComprovantesNaoFiscais() {
    exigeAtivo();
    cnfs_ = mf_.CNFs;
    for (auto& c : cnfs_) {
        auto it = mf_.Movimento.NaoFiscais.find(c.Indice);
        c.Total = it == mf_.Movimento.NaoFiscais.end() ? Currency() : it->second;
    }
    cnfsCarregados_ = true;
}

const std::vector<ComprovanteNaoFiscal>& EcfVirtual::ComprovantesNaoFiscais() {
    if (!cnfsCarregados_) CarregaComprovantesNaoFiscais();
    return cnfs_;
}

std::optional<ComprovanteNaoFiscal> EcfVirtual::AchaCNFDescricao(const std::string& descricao) {
    std::string k = chave(descricao);
    if (k.empty()) return std::nullopt;
    for (const auto& c : ComprovantesNaoFiscais())
        if (chave(c.Descricao) == k) return c;
    return std::nullopt;
}

std::string EcfVirtual::ProgramaComprovanteNaoFiscal(const std::string& descricao,
                                                     const std::string& posicao) {
    exigeAtivo();
    if (mf_.TemAberto) throw EcfErro("ProgramaComprovanteNaoFiscal: " + textoEstado(estadoAtual()));
    std::string d = CortaUtf8(Apara(descricao), kTamDescricao);
    if (d.empty()) throw EcfErro("Descrição do comprovante não fiscal não informada");
    for (const auto& c : mf_.CNFs)
        if (chave(c.Descricao) == chave(d)) throw EcfErro("Comprovante não fiscal já programado: " + d);
    std::string idx = indiceLivre(mf_.CNFs, posicao, kMaxCNF, "comprovantes não fiscais");
    mf_.CNFs.push_back({idx, d, true, {}});
    ordena(mf_.CNFs);
    salva();
    CarregaComprovantesNaoFiscais();
    return idx;
}

void EcfVirtual::CarregaRelatoriosGerenciais() {
    exigeAtivo();
    rgs_ = mf_.Relatorios;
    rgsCarregados_ = true;
}

const std::vector<RelatorioGerencialECF>& EcfVirtual::RelatoriosGerenciais() {
    if (!rgsCarregados_) CarregaRelatoriosGerenciais();
    return rgs_;
}

std::optional<RelatorioGerencialECF> EcfVirtual::AchaRGDescricao(const std::string& descricao) {
    std::string k = chave(descricao);
    if (k.empty()) return std::nullopt;
    for (const auto& r : RelatoriosGerenciais())
        if (chave(r.Descricao) == k) return r;
    return std::nullopt;
}

std::string EcfVirtual::ProgramaRelatorioGerencial(const std::string& descricao, const std::string& posicao) {
    exigeAtivo();
    if (mf_.TemAberto) throw EcfErro("ProgramaRelatorioGerencial: " + textoEstado(estadoAtual()));
    std::string d = CortaUtf8(Apara(descricao), kTamDescricao);
    if (d.empty()) throw EcfErro("Descrição do relatório gerencial não informada");
    for (const auto& r : mf_.Relatorios)
        if (chave(r.Descricao) == chave(d)) throw EcfErro("Relatório gerencial já programado: " + d);
    std::string idx = indiceLivre(mf_.Relatorios, posicao, kMaxRG, "relatórios gerenciais");
    mf_.Relatorios.push_back({idx, d, 0});
    ordena(mf_.Relatorios);
    salva();
    CarregaRelatoriosGerenciais();
    return idx;
}
