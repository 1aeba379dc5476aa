#include "store/uInstalacao.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/Paths.h"
#include "platform/nfe/dados/Dados.h"
#include "store/TTransacao.h"

namespace fs = std::filesystem;

namespace Instalacao {

namespace {

// Tables present in the file as shipped, in the form they had before the
// first schema step (columns added by later steps are absent here).
const char* kBaseDat = R"SQL(
CREATE TABLE cdsis000 (
  SisCli INTEGER NOT NULL DEFAULT 0, SisChk CHAR(8) NOT NULL DEFAULT '', SisTrn INTEGER NOT NULL DEFAULT 0,
  SisSeq INTEGER NOT NULL DEFAULT 0, SisDav INTEGER NOT NULL DEFAULT 0, SisPdv INTEGER NOT NULL DEFAULT 1,
  SisCodBal INTEGER DEFAULT 0,
  SisPagDin CHAR(15) DEFAULT '', SisPagChq CHAR(15) DEFAULT '', SisPagDeb CHAR(15) DEFAULT '',
  SisPagCre CHAR(15) DEFAULT '', SisPagCor CHAR(15) DEFAULT '', SisPagCrd CHAR(15) DEFAULT '',
  SisPagTkt CHAR(15) DEFAULT '', SisPagPrm CHAR(15) DEFAULT '', SisPagBol CHAR(15) DEFAULT '',
  SisPagCrt CHAR(15) DEFAULT '',
  SisUsu CHAR(3) DEFAULT '', SisMod INTEGER DEFAULT 0, SisGav CHAR(1) DEFAULT 'N', SisDHA CHAR(14) DEFAULT '',
  SisMon INTEGER DEFAULT 0, SisTmpEsp INTEGER DEFAULT 0, SisTamCab INTEGER DEFAULT 0, SisMov INTEGER DEFAULT 0,
  SisTamPap INTEGER DEFAULT 48, SisCarCab INTEGER DEFAULT 0,
  SisVrsDat CHAR(8) DEFAULT '', SisVrsIte CHAR(8) DEFAULT '');
CREATE TABLE cdusu000 (UsuCod CHAR(3) DEFAULT '', UsuNom CHAR(15) DEFAULT '', UsuNiv INTEGER DEFAULT 0,
  UsuSen CHAR(6) DEFAULT '');
CREATE TABLE cdcli000 (CliCod INTEGER NOT NULL DEFAULT 0, CliNom CHAR(40) NOT NULL DEFAULT '',
  CliEnd CHAR(40) NOT NULL DEFAULT '', CliBai CHAR(40) NOT NULL DEFAULT '', CliCpf CHAR(20) NOT NULL DEFAULT '',
  CliLim DOUBLE(10,2) NOT NULL DEFAULT 0, CliSal DOUBLE(10,2) DEFAULT 0);
CREATE TABLE tbtip001 (TipCod CHAR(3) DEFAULT '', TipDsc CHAR(20) DEFAULT '', TipPos INTEGER DEFAULT 0,
  TipOpe INTEGER DEFAULT 0);
CREATE TABLE cdrez000 (RezFil INTEGER DEFAULT 1, RezDat CHAR(8) DEFAULT '', RezArq CHAR(100) DEFAULT '',
  RezGer CHAR(1) DEFAULT 'N', RezFtp CHAR(1) DEFAULT 'N');
CREATE TABLE cdcup00c (PagTrn INTEGER(6) NOT NULL DEFAULT 0, PagCup INTEGER(6) NOT NULL DEFAULT 0,
  PagDHA CHAR(14) NOT NULL DEFAULT '', PagDHT CHAR(14) NOT NULL DEFAULT '', PagCli INTEGER(6) NOT NULL DEFAULT 0,
  PagCpf CHAR(20) NOT NULL DEFAULT '', PagNom CHAR(40) NOT NULL DEFAULT '', PagEnd CHAR(40) NOT NULL DEFAULT '',
  PagTrf CHAR(1) NOT NULL DEFAULT 'N', PagPdv INTEGER(3) DEFAULT 0, PagOpe CHAR(3) DEFAULT '',
  PagSub DOUBLE(10,2) DEFAULT 0, PagDes DOUBLE(10,2) DEFAULT 0, PagTot DOUBLE(10,2) DEFAULT 0,
  PagDev CHAR(1) DEFAULT 'N', PagTip CHAR(1) DEFAULT 'V', PagDoc CHAR(15) DEFAULT ' ', PagDav INTEGER(6) DEFAULT 0,
  PagSld DOUBLE(10,2) DEFAULT 0, PagVen CHAR(3) DEFAULT '');
CREATE TABLE cdcup00d (CupPdv INTEGER(3) DEFAULT 0, CupDHA CHAR(14) DEFAULT '', CupTrn INTEGER(6) DEFAULT 0,
  CupSeq INTEGER(6) DEFAULT 0, CupCod LARGEINT(14) DEFAULT 0, CupInt INTEGER(8) DEFAULT 0,
  CupDsc CHAR(60) DEFAULT '', CupQtd DOUBLE(10,3) DEFAULT 0, CupUnd CHAR(3) DEFAULT '', CupEmb INTEGER(6) DEFAULT 1,
  CupBai INTEGER(6) DEFAULT 1, CupDes DOUBLE(10,2) DEFAULT 0, CupTot DOUBLE(10,2) DEFAULT 0,
  CupCst DOUBLE(10,2) DEFAULT 0, CupVnd DOUBLE(10,2) DEFAULT 0, CupImpTot DOUBLE(10,2) DEFAULT 0,
  CupSit CHAR(5) DEFAULT '', CupDev CHAR(1) DEFAULT 'N', CupTrf CHAR(1) DEFAULT 'N');
CREATE TABLE cdcup000 (CupPdv INTEGER(3) DEFAULT 0, CupDHA CHAR(14) DEFAULT '', CupSeq INTEGER(6) DEFAULT 0,
  CupCod LARGEINT(14) DEFAULT 0, CupInt INTEGER(8) DEFAULT 0, CupDsc CHAR(60) DEFAULT '',
  CupQtd DOUBLE(10,3) DEFAULT 0, CupUnd CHAR(3) DEFAULT '', CupVnd DOUBLE(10,2) DEFAULT 0,
  CupTot DOUBLE(10,2) DEFAULT 0, CupSit CHAR(5) DEFAULT '', CupDev CHAR(1) DEFAULT 'N', CupTrf CHAR(1) DEFAULT 'N');
CREATE TABLE cdpag000 (PagTrn INTEGER(6) DEFAULT 0, PagSeq INTEGER(6) DEFAULT 0, PagCup INTEGER(6) DEFAULT 0,
  PagDav INTEGER(6) DEFAULT 0, PagDHA CHAR(14) DEFAULT '', PagTip CHAR(1) DEFAULT 'V', PagDHT CHAR(14) DEFAULT '',
  PagEsp CHAR(3) DEFAULT '', PagVal DOUBLE(10,2) DEFAULT 0, PagPdv INTEGER(3) DEFAULT 0, PagOpe CHAR(3) DEFAULT '',
  PagCli INTEGER(6) DEFAULT 0, PagTot DOUBLE(10,2) DEFAULT 0, PagCpf CHAR(20) DEFAULT '', PagNom CHAR(40) DEFAULT '',
  PagEnd CHAR(40) DEFAULT '', PagBco INTEGER(4) DEFAULT 0, PagDoc CHAR(20) DEFAULT '', PagDtv CHAR(8) DEFAULT '',
  PagTrf CHAR(1) DEFAULT 'N', PagDev CHAR(1) DEFAULT 'N');
)SQL";

// Payment kinds of the cash closing: code, description, position, effect on the drawer.
struct Tipo {
    const char* cod;
    const char* dsc;
    int pos;
    int ope;
};
constexpr Tipo kTipos[] = {
    {"INI", "Abertura de Caixa", 1, 1},
    {"DIN", "Dinheiro", 2, 1},
    {"CHQ", "Cheque", 3, 1},
    {"CRT", "Cartão", 4, 0},
    {"CRE", "Cartão Crédito", 5, 0},
    {"DEB", "Cartão Débito", 6, 0},
    {"TEF", "Cartão TEF", 7, 0},
    {"CRD", "Crediário", 8, 0},
    {"COR", "Conta Cliente", 9, 0},
    {"TKT", "Ticket", 10, 1},
    {"PRM", "Promissória", 11, 0},
    {"BOL", "Boleto", 12, 0},
    {"SUP", "Suprimento", 13, 1},
    {"SAN", "Sangria", 14, -1},
    {"DEV", "Devolução", 15, -1},
    {"TRC", "Troco", 16, -1},
    {"DES", "Desconto", 17, 0},
    {"DSC", "Desconto", 18, 0},
    {"FIM", "Fechamento de Caixa", 19, 0},
};

void escreveSeFaltar(const std::string& caminho, const std::string& conteudo) {
    if (fs::exists(caminho)) return;
    std::ofstream f(caminho, std::ios::binary);
    if (!f) throw std::runtime_error("Não foi possível gravar " + caminho);
    f << conteudo;
    if (!f) throw std::runtime_error("Não foi possível gravar " + caminho);
}

}  // namespace

void CriaBaseDat(TSQLiteConexao& c) {
    TTransacao t(c);
    c.Executa(kBaseDat);
    c.Executa(
        "insert into cdsis000 "
        "(SisPagDin,SisPagChq,SisPagCrt,SisPagCor,SisPagTkt,SisTamPap,SisVrsDat,SisVrsIte)"
        " values (?,?,?,?,?,?,?,?)",
        {"Dinheiro", "Cheque", "Cartao", "Conta Cliente", "Ticket", 48, "", ""});
    for (const auto& tp : kTipos)
        c.Executa("insert into tbtip001 (TipCod,TipDsc,TipPos,TipOpe) values (?,?,?,?)",
                  {tp.cod, tp.dsc, tp.pos, tp.ope});
    t.Confirma();
}

void CriaBaseIte(TSQLiteConexao& c) {
    c.Executa(
        "CREATE TABLE cdite000 (IteCod LARGEINT(14) PRIMARY KEY ON CONFLICT REPLACE DEFAULT 0,"
        " IteInt INTEGER(8) NOT NULL DEFAULT 0, IteDsc CHAR(50) NOT NULL DEFAULT '',"
        " IteUnd CHAR(3) NOT NULL DEFAULT 'UN', IteTip CHAR(1) NOT NULL DEFAULT 'N',"
        " IteCst DOUBLE(8,2) NOT NULL DEFAULT 0, IteVnd DOUBLE(10,2) NOT NULL DEFAULT 0,"
        " IteVnp DOUBLE(10,2) NOT NULL DEFAULT 0, IteSit CHAR(5) NOT NULL DEFAULT 'FF',"
        " IteEmb INTEGER(6) NOT NULL DEFAULT 1, IteDsd CHAR(20) NOT NULL DEFAULT '',"
        " IteBai INTEGER(6) NOT NULL DEFAULT 1, IteGrp CHAR(1) DEFAULT ' ', IteImpAlq DOUBLE(6,3) DEFAULT "
        "38.04);");
}

bool BancosExistem() { return fs::exists(Caminhos::TavriDat()) && fs::exists(Caminhos::TavriIte()); }

bool CriaSeNecessario() {
    std::error_code ec;
    for (const auto& d : {Caminhos::Raiz(), Caminhos::Dat(), Caminhos::Bin(), Caminhos::Log(),
                          Caminhos::Tmp(), Caminhos::CFe(), Caminhos::NFP()}) {
        fs::create_directories(d, ec);
        if (ec || !fs::is_directory(d))
            throw std::runtime_error("Não foi possível criar a pasta " + d + (ec ? ": " + ec.message() : ""));
    }
    bool criou = false;
    // A database is created under a temporary name and moved into place when
    // complete, so an interrupted installation never leaves a half-made file.
    auto cria = [&](const std::string& destino, void (*base)(TSQLiteConexao&)) {
        if (fs::exists(destino)) return;
        std::string tmp = destino + ".novo";
        fs::remove(tmp);
        fs::remove(tmp + "-wal");
        fs::remove(tmp + "-shm");
        {
            TSQLiteConexao c(tmp);
            base(c);
            c.Executa("PRAGMA journal_mode=DELETE");
        }
        fs::rename(tmp, destino);
        criou = true;
    };
    cria(Caminhos::TavriDat(), &CriaBaseDat);
    cria(Caminhos::TavriIte(), &CriaBaseIte);
    escreveSeFaltar(Caminhos::ConfigIni(), ConfigIniPadrao());
    escreveSeFaltar(Caminhos::CabecDat(), CabecDatPadrao());
    // The NF-e schemas (dat/SCHEMAS) and the NFC-e QR address table (dat/nfce-urls.ini).
    nfe::InstalaArquivosNFe(Caminhos::Dat());
    return criou;
}

const std::string& CabecDatPadrao() {
    static const std::string s =
        "ZORBAL PDV\n"
        "Loja de Demonstracao Ltda\n"
        "Rua das Flores, 100 - Centro\n"
        "Sao Paulo - SP\n"
        "CNPJ 00.000.000/0001-91\n"
        "-- assinatura --\n";
    return s;
}

}  // namespace Instalacao
