// The virtual fiscal printer's reports: linked voucher, managerial report, X reading,
// Z reduction, fiscal memory reading and the CAT 52 day file.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/ecf/AssinaturaEad.h"
#include "platform/ecf/Cat52.h"
#include "platform/ecf/EcfTexto.h"
#include "platform/ecf/EcfVirtual.h"

using namespace ecf;
namespace fs = std::filesystem;

namespace {
std::vector<std::string> quebra(const std::vector<std::string>& linhas) {
    std::vector<std::string> r;
    for (const auto& l : linhas) {
        std::string atual;
        for (char c : l) {
            if (c == '\r') continue;
            if (c == '\n') {
                r.push_back(atual);
                atual.clear();
            } else {
                atual += c;
            }
        }
        r.push_back(atual);
    }
    return r;
}

// "yyyymmdd" from "yyyymmdd" or "dd/mm/yyyy".
std::string normalizaData(const std::string& d) {
    std::string t = Apara(d);
    if (t.size() == 10 && t[2] == '/' && t[5] == '/') return t.substr(6, 4) + t.substr(3, 2) + t.substr(0, 2);
    if (t.size() >= 8 && std::all_of(t.begin(), t.begin() + 8, ::isdigit)) return t.substr(0, 8);
    throw EcfErro("Data inválida: " + d);
}

Currency imposto(Currency base, const std::string& cod) {
    if (cod.size() != 7) return {};
    double aliq = std::stoi(cod.substr(3, 4)) / 100.0;
    return (base * (aliq / 100.0)).Round2();
}
}  // namespace

// ---- linked voucher -----------------------------------------------------------------------

void EcfVirtual::AbreCupomVinculado(const std::string& coo, const std::string& codFormaPagto,
                                    Currency valor) {
    exige({EstadoECF::Livre}, "AbreCupomVinculado");
    int cooRef = Apara(coo).empty() ? mf_.CFCancelavel : std::atoi(Apara(coo).c_str());
    if (cooRef == 0 || cooRef != mf_.CFCancelavel)
        throw EcfErro("Comprovante vinculado só pode ser emitido logo após o seu Cupom Fiscal");
    auto& docs = mf_.Movimento.Documentos;
    auto cf = std::find_if(docs.rbegin(), docs.rend(),
                           [&](const DocumentoMF& d) { return d.Tipo == "CF" && d.COO == cooRef; });
    if (cf == docs.rend()) throw EcfErro("Cupom Fiscal " + Zeros(cooRef, 6) + " não encontrado");
    auto forma = AchaFPGIndice(codFormaPagto);
    if (!forma) throw EcfErro("Forma de pagamento não programada: " + codFormaPagto);
    if (!forma->PermiteVinculado)
        throw EcfErro("Forma de pagamento não permite comprovante vinculado: " + forma->Descricao);
    Currency v = valor.Trunc2();
    if (v <= Currency()) throw EcfErro("Valor do comprovante vinculado inválido");
    PagamentoMF* pag = nullptr;
    for (auto& p : cf->Pagamentos)
        if (p.Indice == forma->Indice && p.Valor - p.Vinculado >= v) {
            pag = &p;
            break;
        }
    if (!pag) throw EcfErro("Valor do comprovante vinculado maior que o pago em " + forma->Descricao);
    pag->Vinculado += v;
    Currency totalCupom = cf->Total();

    DocumentoMF& doc = abreDocumento("CC", "AbreCupomVinculado");
    doc.GNF = ++mf_.GNF;
    doc.CDC = ++mf_.CDC;
    doc.COORef = cooRef;
    doc.Indice = forma->Indice;
    doc.Valor = v;
    salva();
    cabecalho(doc, "COMPROVANTE CRÉDITO OU DÉBITO");
    linha(DoisLados("COO do documento vinculado:", Zeros(cooRef, 6), cfg_.Colunas));
    linha(DoisLados("Valor total da operação R$", FmtValor(totalCupom), cfg_.Colunas));
    linha(DoisLados(forma->Descricao, FmtValor(v), cfg_.Colunas));
    separador();
    fimImpressao();
}

void EcfVirtual::LinhaCupomVinculado(const std::vector<std::string>& linhas) {
    aberto("CC", "LinhaCupomVinculado");
    for (const auto& l : quebra(linhas)) linha(l);
    fimImpressao();
}

void EcfVirtual::CupomVinculado(const std::string& coo, const std::string& codFormaPagto, Currency valor,
                                const std::vector<std::string>& linhas, int vias) {
    AbreCupomVinculado(coo, codFormaPagto, valor);
    for (int v = 1; v <= std::max(1, vias); ++v) {
        if (v > 1) {
            separador();
            linha(std::to_string(v) + "ª VIA", {true, true, false});
        }
        LinhaCupomVinculado(linhas);
    }
    FechaRelatorio();
}

// ---- managerial report --------------------------------------------------------------------

void EcfVirtual::AbreRelatorioGerencial(int indice) {
    exige({EstadoECF::Livre}, "AbreRelatorioGerencial");
    std::string idx = Zeros(indice <= 0 ? 1 : indice, 2);
    auto rg = std::find_if(mf_.Relatorios.begin(), mf_.Relatorios.end(),
                           [&](const RelatorioGerencialECF& r) { return r.Indice == idx; });
    if (rg == mf_.Relatorios.end()) throw EcfErro("Relatório gerencial não programado: " + idx);
    ++rg->Contador;
    std::string descricao = rg->Descricao;
    DocumentoMF& doc = abreDocumento("RG", "AbreRelatorioGerencial");
    doc.GNF = ++mf_.GNF;
    doc.CRG = ++mf_.CRG;
    doc.Indice = idx;
    rgsCarregados_ = false;
    salva();
    cabecalho(doc, "RELATÓRIO GERENCIAL");
    linha(descricao, {false, true, false});
    separador();
    fimImpressao();
}

void EcfVirtual::LinhaRelatorioGerencial(const std::vector<std::string>& linhas) {
    aberto("RG", "LinhaRelatorioGerencial");
    for (const auto& l : quebra(linhas)) linha(l);
    fimImpressao();
}

void EcfVirtual::RelatorioGerencial(const std::vector<std::string>& linhas, int vias, int indice) {
    AbreRelatorioGerencial(indice);
    for (int v = 1; v <= std::max(1, vias); ++v) {
        if (v > 1) {
            separador();
            linha(std::to_string(v) + "ª VIA", {true, true, false});
        }
        LinhaRelatorioGerencial(linhas);
    }
    FechaRelatorio();
}

void EcfVirtual::FechaRelatorio() {
    exigeAtivo();
    // Closing twice, or with nothing open, is harmless.
    if (!mf_.TemAberto) return;
    if (mf_.Aberto.Tipo != "CC" && mf_.Aberto.Tipo != "RG")
        throw EcfErro("FechaRelatorio: " + std::string(estadoAtual() == EstadoECF::NaoFiscal
                                                           ? "Comprovante Não Fiscal aberto"
                                                           : "Cupom Fiscal aberto"));
    fechaDocumento();
    salva();
    rodape();
    fimImpressao();
}

// ---- X reading and Z reduction ------------------------------------------------------------

namespace {
ReducaoMF resumo(const MemoriaFiscal& mf, const MovimentoMF& mov) {
    ReducaoMF r;
    r.CRZ = mf.CRZ;
    r.COO = mf.COO;
    r.CRO = mf.CRO;
    r.COOInicial = mov.COOInicial;
    r.CCF = mf.CCF;
    r.GNF = mf.GNF;
    r.CRG = mf.CRG;
    r.CDC = mf.CDC;
    r.CFC = mf.CFC;
    r.DataMovimento = mov.Data;
    r.GTFinal = mf.GT;
    r.GTInicial = mf.GT - mov.VendaBruta;
    r.VendaBruta = mov.VendaBruta;
    r.CancelamentosICMS = mov.CancelamentosICMS;
    r.CancelamentosISS = mov.CancelamentosISS;
    r.DescontosICMS = mov.DescontosICMS;
    r.DescontosISS = mov.DescontosISS;
    r.AcrescimosICMS = mov.AcrescimosICMS;
    r.AcrescimosISS = mov.AcrescimosISS;
    r.CancelamentosNF = mov.CancelamentosNF;
    r.DescontosNF = mov.DescontosNF;
    r.AcrescimosNF = mov.AcrescimosNF;
    r.Parciais = mov.Parciais;
    r.Formas = mov.Formas;
    r.NaoFiscais = mov.NaoFiscais;
    r.NumUsuario = mf.Usuario.Numero;
    return r;
}

std::vector<std::string> linhasResumo(const MemoriaFiscal& mf, const ReducaoMF& r, int w) {
    std::vector<std::string> l;
    auto par = [&](const std::string& a, const std::string& b) { l.push_back(DoisLados(a, b, w)); };
    par("MOVIMENTO DO DIA:", DataBR(r.DataMovimento));
    l.push_back("CONTADORES");
    par("COO inicial / final:", Zeros(r.COOInicial, 6) + " / " + Zeros(r.COO, 6));
    par("Contador de Reduções Z       CRZ:", Zeros(r.CRZ, 6));
    par("Contador de Reinício Operação CRO:", Zeros(r.CRO, 6));
    par("Contador de Cupom Fiscal     CCF:", Zeros(r.CCF, 6));
    par("Geral de Operação Não Fiscal GNF:", Zeros(r.GNF, 6));
    par("Contador Relatório Gerencial CRG:", Zeros(r.CRG, 6));
    par("Comprovante Crédito/Débito   CDC:", Zeros(r.CDC, 6));
    par("Cupom Fiscal Cancelado       CFC:", Zeros(r.CFC, 6));
    l.push_back("TOTALIZADORES");
    par("TOTALIZADOR GERAL:", FmtValor(r.GTFinal));
    par("VENDA BRUTA DIÁRIA:", FmtValor(r.VendaBruta));
    par("CANCELAMENTO ICMS:", FmtValor(r.CancelamentosICMS));
    par("DESCONTO ICMS:", FmtValor(r.DescontosICMS));
    par("ACRÉSCIMO ICMS:", FmtValor(r.AcrescimosICMS));
    if (!(r.CancelamentosISS.IsZero() && r.DescontosISS.IsZero() && r.AcrescimosISS.IsZero())) {
        par("CANCELAMENTO ISSQN:", FmtValor(r.CancelamentosISS));
        par("DESCONTO ISSQN:", FmtValor(r.DescontosISS));
        par("ACRÉSCIMO ISSQN:", FmtValor(r.AcrescimosISS));
    }
    par("VENDA LÍQUIDA:", FmtValor(r.VendaLiquida()));
    l.push_back("ICMS");
    Currency totIcms;
    for (const auto& a : mf.Aliquotas) {
        if (a.Tipo != 'T') continue;
        std::string cod = a.Indice + "T" + Zeros(std::llround(a.Aliquota * 100), 4);
        auto it = r.Parciais.find(cod);
        Currency base = it == r.Parciais.end() ? Currency() : it->second;
        Currency imp = imposto(base, cod);
        totIcms += imp;
        par("T" + a.Indice + " " + FmtAliq(a.Aliquota) + "% " + FmtValor(base), FmtValor(imp));
    }
    auto parcial = [&](const std::string& cod) {
        auto it = r.Parciais.find(cod);
        return it == r.Parciais.end() ? Currency() : it->second;
    };
    par("SUBSTITUIÇÃO TRIBUTÁRIA F1:", FmtValor(parcial("F1")));
    par("ISENTO I1:", FmtValor(parcial("I1")));
    par("NÃO INCIDÊNCIA N1:", FmtValor(parcial("N1")));
    par("TOTAL ICMS:", FmtValor(totIcms));
    bool temIss = false;
    for (const auto& [cod, v] : r.Parciais)
        if (cod.size() >= 3 && cod[2] == 'S' && !v.IsZero()) temIss = true;
    if (temIss) {
        l.push_back("ISSQN");
        for (const auto& a : mf.Aliquotas) {
            if (a.Tipo != 'S') continue;
            std::string cod = a.Indice + "S" + Zeros(std::llround(a.Aliquota * 100), 4);
            Currency base = parcial(cod);
            par("S" + a.Indice + " " + FmtAliq(a.Aliquota) + "% " + FmtValor(base),
                FmtValor(imposto(base, cod)));
        }
        par("SUBSTITUIÇÃO TRIBUTÁRIA FS1:", FmtValor(parcial("FS1")));
        par("ISENTO IS1:", FmtValor(parcial("IS1")));
        par("NÃO INCIDÊNCIA NS1:", FmtValor(parcial("NS1")));
    }
    l.push_back("NÃO FISCAIS");
    for (const auto& c : mf.CNFs) {
        auto it = r.NaoFiscais.find(c.Indice);
        par(c.Indice + " " + c.Descricao, FmtValor(it == r.NaoFiscais.end() ? Currency() : it->second));
    }
    if (!r.CancelamentosNF.IsZero()) par("CANCELAMENTO NÃO FISCAL:", FmtValor(r.CancelamentosNF));
    l.push_back("MEIOS DE PAGAMENTO");
    for (const auto& f : mf.Formas) {
        auto it = r.Formas.find(f.Indice);
        if (it == r.Formas.end() && f.Indice != "01") continue;
        par(f.Indice + " " + f.Descricao, FmtValor(it == r.Formas.end() ? Currency() : it->second));
    }
    return l;
}
}  // namespace

void EcfVirtual::imprimeTotaisDia(const MovimentoMF& mov, const std::string&) {
    for (const auto& l : linhasResumo(mf_, resumo(mf_, mov), cfg_.Colunas)) linha(l);
}

void EcfVirtual::imprimeReducao(const ReducaoMF& rz, bool) {
    for (const auto& l : linhasResumo(mf_, rz, cfg_.Colunas)) linha(l);
}

void EcfVirtual::LeituraX() {
    DocumentoMF& doc = abreDocumento("LX", "LeituraX");
    doc.GNF = ++mf_.GNF;
    doc.CRG = ++mf_.CRG;
    mf_.LeituraXFeita = true;
    DocumentoMF copia = doc;
    MovimentoMF mov = mf_.Movimento;
    fechaDocumento();
    salva();
    cabecalho(copia, "LEITURA X");
    imprimeTotaisDia(mov, "LEITURA X");
    rodape();
    fimImpressao();
}

std::string EcfVirtual::pastaDocumentos() const {
    fs::path p(cfg_.CaminhoMemoria);
    return (p.parent_path() / (p.filename().string() + ".mfd")).string();
}

void EcfVirtual::ReducaoZ(std::optional<EcfRelogio>) {
    // The date-time some models take with the reduction serves them to check their clock; the
    // virtual printer's clock is the workstation's, so there is nothing to compare.
    exige({EstadoECF::Livre, EstadoECF::RequerZ, EstadoECF::RequerX}, "ReducaoZ");
    std::string agora = agoraTs();
    std::string hojeStr = agora.substr(0, 8);
    auto& mov = mf_.Movimento;
    if (mov.Vazio()) {
        // A day without sales is reduced too: the reduction itself opens and closes it.
        mov.Data = hojeStr;
        mov.COOInicial = mf_.COO + 1;
    }
    DocumentoMF rzDoc;
    rzDoc.Tipo = "RZ";
    rzDoc.COO = ++mf_.COO;
    rzDoc.Inicio = rzDoc.Fim = agora;
    rzDoc.Operador = mf_.Operador;
    ++mf_.CRZ;
    ReducaoMF rz = resumo(mf_, mov);
    rz.DataHora = agora;
    std::string nomeArq = rz.DataMovimento + "-" + Zeros(rz.CRZ, 6) + ".json";
    rz.Arquivo = fs::path(cfg_.CaminhoMemoria).filename().string() + ".mfd/" + nomeArq;
    mov.Documentos.push_back(rzDoc);
    // The day's documents first: if power fails between the two writes, the reduction simply
    // runs again and rewrites the same archive.
    GravaDocumentos(pastaDocumentos() + "/" + nomeArq, mov.Documentos);
    mf_.Reducoes.push_back(rz);
    // Reducing today's movement closes today; reducing a movement left from an earlier day
    // frees the printer for today.
    mf_.BloqueadaAte = rz.DataMovimento == hojeStr ? hojeStr : std::string();
    mf_.Movimento = MovimentoMF{};
    mf_.LeituraXFeita = false;
    mf_.CFCancelavel = 0;
    formasCarregadas_ = aliquotasCarregadas_ = cnfsCarregados_ = false;
    salva();

    cabecalho(rzDoc, "REDUÇÃO Z");
    imprimeReducao(rz, true);
    rodape();
    for (int i = 0; i < linhasEntreCupons_; ++i) cfg_.Saida->Linha("");
    fimImpressao();
}

// ---- fiscal memory reading ----------------------------------------------------------------

std::vector<const ReducaoMF*> EcfVirtual::reducoesPorData(const std::string& ini,
                                                          const std::string& fim) const {
    std::string a = normalizaData(ini), b = normalizaData(fim);
    if (b < a) std::swap(a, b);
    std::vector<const ReducaoMF*> r;
    for (const auto& z : mf_.Reducoes)
        if (z.DataMovimento >= a && z.DataMovimento <= b) r.push_back(&z);
    return r;
}

std::vector<const ReducaoMF*> EcfVirtual::reducoesPorCRZ(int ini, int fim) const {
    if (fim < ini) std::swap(ini, fim);
    std::vector<const ReducaoMF*> r;
    for (const auto& z : mf_.Reducoes)
        if (z.CRZ >= ini && z.CRZ <= fim) r.push_back(&z);
    return r;
}

std::vector<std::string> EcfVirtual::textoLMF(const std::vector<const ReducaoMF*>& rz,
                                              const std::string& periodo, bool simplificada) const {
    int w = cfg_.Colunas;
    std::vector<std::string> l;
    auto par = [&](const std::string& a, const std::string& b) { l.push_back(DoisLados(a, b, w)); };
    l.push_back("LEITURA DA MEMÓRIA FISCAL");
    l.push_back(simplificada ? "SIMPLIFICADA" : "COMPLETA");
    l.push_back(periodo);
    par("FAB:", mf_.NumSerie);
    par("MARCA/MODELO:", mf_.Marca + " " + mf_.Modelo);
    par("ECF:", Zeros(mf_.NumECF < 0 ? 0 : mf_.NumECF, 3));
    par("CNPJ:", mf_.Usuario.CNPJ);
    par("IE:", mf_.Usuario.IE);
    par("USUÁRIO:", Zeros(mf_.Usuario.Numero, 2));
    l.push_back(std::string(size_t(w), '-'));
    Currency vb, vl;
    if (rz.empty()) l.push_back("SEM REDUÇÕES Z NO PERÍODO");
    for (const ReducaoMF* z : rz) {
        vb += z->VendaBruta;
        vl += z->VendaLiquida();
        if (simplificada) {
            par(DataBR(z->DataMovimento) + " CRZ:" + Zeros(z->CRZ, 6) + " COO:" + Zeros(z->COO, 6),
                FmtValor(z->VendaLiquida()));
        } else {
            par("REDUÇÃO Z CRZ:", Zeros(z->CRZ, 6));
            par("EMITIDA EM:", DataHoraBR(z->DataHora));
            for (auto& s : linhasResumo(mf_, *z, w)) l.push_back(s);
            l.push_back(std::string(size_t(w), '-'));
        }
    }
    par("VENDA BRUTA NO PERÍODO:", FmtValor(vb));
    par("VENDA LÍQUIDA NO PERÍODO:", FmtValor(vl));
    par("GT ATUAL:", FmtValor(mf_.GT));
    par("CRO ATUAL:", Zeros(mf_.CRO, 6));
    return l;
}

void EcfVirtual::imprimeLMF(const std::vector<std::string>& linhas) {
    // A printed reading takes a COO but opens no movement: it may be printed after the day's
    // reduction, or while a reduction is pending.
    exige({EstadoECF::Livre, EstadoECF::Bloqueada, EstadoECF::RequerZ, EstadoECF::RequerX},
          "LeituraMemoriaFiscal");
    DocumentoMF doc;
    doc.Tipo = "MF";
    doc.COO = ++mf_.COO;
    doc.GNF = ++mf_.GNF;
    doc.Inicio = doc.Fim = agoraTs();
    doc.Operador = mf_.Operador;
    if (!mf_.Movimento.Vazio()) mf_.Movimento.Documentos.push_back(doc);
    mf_.CFCancelavel = 0;
    salva();
    cabecalho(doc, "LEITURA DA MEMÓRIA FISCAL");
    for (const auto& l : linhas) linha(l);
    rodape();
    fimImpressao();
}

void EcfVirtual::LeituraMemoriaFiscal(const std::string& dataIni, const std::string& dataFim,
                                      bool simplificada) {
    exigeAtivo();
    auto rz = reducoesPorData(dataIni, dataFim);
    imprimeLMF(textoLMF(rz,
                        "PERÍODO: " + DataBR(normalizaData(dataIni)) + " A " + DataBR(normalizaData(dataFim)),
                        simplificada));
}

void EcfVirtual::LeituraMemoriaFiscal(int crzIni, int crzFim, bool simplificada) {
    exigeAtivo();
    auto rz = reducoesPorCRZ(crzIni, crzFim);
    imprimeLMF(textoLMF(rz, "CRZ: " + Zeros(crzIni, 6) + " A " + Zeros(crzFim, 6), simplificada));
}

namespace {
std::string juntaLinhas(const std::vector<std::string>& l) {
    std::string s;
    for (const auto& x : l) s += x + "\r\n";
    return s;
}
}  // namespace

void EcfVirtual::LeituraMemoriaFiscalSerial(const std::string& dataIni, const std::string& dataFim,
                                            const std::string& arquivo, bool simplificada) {
    exige({EstadoECF::Livre, EstadoECF::Bloqueada, EstadoECF::RequerZ, EstadoECF::RequerX},
          "LeituraMemoriaFiscalSerial");
    if (Apara(arquivo).empty()) throw EcfErro("Arquivo da leitura da memória fiscal não informado");
    auto rz = reducoesPorData(dataIni, dataFim);
    GravaArquivoAtomico(arquivo, juntaLinhas(textoLMF(rz,
                                                      "PERÍODO: " + DataBR(normalizaData(dataIni)) + " A " +
                                                          DataBR(normalizaData(dataFim)),
                                                      simplificada)));
}

void EcfVirtual::LeituraMemoriaFiscalSerial(int crzIni, int crzFim, const std::string& arquivo,
                                            bool simplificada) {
    exige({EstadoECF::Livre, EstadoECF::Bloqueada, EstadoECF::RequerZ, EstadoECF::RequerX},
          "LeituraMemoriaFiscalSerial");
    if (Apara(arquivo).empty()) throw EcfErro("Arquivo da leitura da memória fiscal não informado");
    auto rz = reducoesPorCRZ(crzIni, crzFim);
    GravaArquivoAtomico(
        arquivo,
        juntaLinhas(textoLMF(rz, "CRZ: " + Zeros(crzIni, 6) + " A " + Zeros(crzFim, 6), simplificada)));
}

// ---- CAT 52 -------------------------------------------------------------------------------

std::string EcfVirtual::ArquivoCAT52(const std::string& data, const std::string& pasta) {
    exigeAtivo();
    std::string d = normalizaData(data);
    auto rz = reducoesPorData(d, d);
    if (rz.empty()) throw EcfErro("Não há Redução Z do movimento de " + DataBR(d));
    std::vector<DocumentoMF> docs;
    fs::path base = fs::path(cfg_.CaminhoMemoria).parent_path();
    for (const ReducaoMF* z : rz) {
        auto parte = CarregaDocumentos((base / z->Arquivo).string());
        docs.insert(docs.end(), parte.begin(), parte.end());
    }
    std::string nome = NomeArquivoCAT52(cfg_.CodigoModeloCAT52, mf_.NumSerie, d);
    fs::path destino = fs::path(pasta) / nome;
    std::error_code ec;
    fs::create_directories(pasta, ec);
    // The text first: a number that does not fit refuses the file before anything is signed
    // or written. The key pair is the printer's own, kept beside its memory.
    const std::string texto = GeraCAT52(mf_, rz, docs);
    const ChaveEad chave = ChaveEad::CarregaOuCria((base / kPastaChaveEad).string(), mf_.Modelo);
    GravaArquivoAtomico(destino.string(), chave.ComEad(texto));
    return destino.string();
}
