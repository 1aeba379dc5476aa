/*
 * Holds the current item's setup and plumbing: the constructor reads the truncation, load-version
 * and scale settings and may set up the scale. Setecf_model picks the decimal places that QtdMask
 * and the pricing rules use. limpa resets the line between items, TraduzErroProduto turns busca's
 * result codes into cashier text, and ListarAliquotas reads the tax codes from the catalogue.
 */
#include "fiscal/produto/uProduto.h"

#include <cmath>

#include "common/FormatFloat.h"
#include "common/Funcoes.h"
#include "common/IniFile.h"
#include "common/Paths.h"
#include "entities/tavri.controller.entity.Produtos.h"
#include "entities/tavri.controller.entity.factory.h"
#include "platform/scale/ComponenteBalanca.h"

TProduto::TProduto() {
    // Starts from a blank line (icm.sit "FF", base 100, quantity 1) before any setting is read.
    limpa();
    FProdutos = TControllerEntityFactory::New()->Produtos();

    TIniFile ini(Caminhos::ConfigIni());
    Ftrunca = ini.ReadLetra("SISTEMA", "TRUNCAR", "S");
    VersaoCarga = ini.ReadString("SISTEMA", "VERSAO CARGA", "2.1");
    CodBal = ini.ReadInteger("BALANCA", "TAMANHO DO CODIGO", 4);
    // Grams in the file, kilograms here.
    PesMin = truncar(ini.ReadInteger("BALANCA", "PESO MINIMO", 0) / 1000.0, 3);
    PVar = ini.ReadLetra("SISTEMA", "PESO VARIAVEL", "TOTAL");
    // Only a "PESO VARIAVEL" starting with "B" sets up the scale; if that set-up fails, Fbal stays
    // empty and leBalanca later reports it.
    if (PVar == "B") configuraBalanca();
}

TProduto::~TProduto() = default;

void TProduto::Setecf_model(const std::string& v) {
    Fecf_model = v;
    // NFC-e and SAT quantities carry four places, other devices three.
    Fdec = (v == "NFC" || v == "SAT") ? 4 : 3;
}

void TProduto::limpa() {
    psq = "N";
    tip = "N";
    TipVnd = "V";
    cod.clear();
    cba.clear();
    dsc.clear();
    ncm.clear();
    grp.clear();
    dsd.clear();
    Fqtd = 1;
    tot = Currency();
    cst = Currency();
    vnd = Currency();
    vnp = Currency();
    und = "UN";
    emb = 1;
    bai = 1;
    cint = 0;
    ImpFed = ImpEst = ImpMun = 0;
    ori = "0";
    icm = TIcm{};
    icm.bas = 100;
    icm.sit = "FF";
    pis = TPIS{};
    cof = TPIS{};
}

std::string TProduto::QtdMask() const {
    // A quantity of 2 shows "2"; 1.5 with dec 3 uses "#####0.000" and shows 1,500.
    if (std::trunc(Fqtd) == Fqtd) return FormatFloat("#########0", Fqtd);
    return FormatFloat("#####0." + std::string(size_t(Fdec > 0 ? Fdec : 0), '0'), Fqtd);
}

std::string TProduto::TraduzErroProduto(int cod) {
    switch (cod) {
        case ResultadoProduto::Balanca:
            return "Produto de Balança";
        case ResultadoProduto::QtdInvalida:
            return "Quantidade Inválida";
        case ResultadoProduto::FalhaGeral:
            return "Falha Geral";
        case ResultadoProduto::Fracionamento:
            return "Fracionamento Inválido";
        case ResultadoProduto::NaoCadastrado:
            return "Produto não Cadastrado";
        case ResultadoProduto::SemPreco:
            return "Produto sem Preço";
        default:
            return "";
    }
}

std::vector<std::string> TProduto::ListarAliquotas() {
    std::vector<std::string> aliquotas;
    auto rs = FProdutos->ListarAliquotas();
    // Each row holds one IcmImp value, so the list keeps the order the catalogue returns.
    for (rs->First(); !rs->Eof(); rs->Next()) aliquotas.push_back(rs->FieldByName("IcmImp").AsString());
    return aliquotas;
}
