// TDM: construction, the generic operations and their error files, the text
// log, the SAT signature pick-up and the back-office entry points.
#include "store/uDM.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "common/DateTime.h"
#include "common/LogRotativo.h"
#include "common/Paths.h"
#include "store/EDatabaseError.h"

namespace fs = std::filesystem;

namespace {
std::mutex g_mutex;
std::unique_ptr<TDM>& instancia() {
    static std::unique_ptr<TDM> dm;
    return dm;
}
std::shared_ptr<IDMRetaguarda>& retaguarda() {
    static std::shared_ptr<IDMRetaguarda> r;
    return r;
}

std::string maiusculas(std::string s) {
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A failure that means "the row is there already". SQLite says "UNIQUE
// constraint failed" (primary keys included); other engines say "duplicate".
bool ehDuplicado(const std::string& mensagem) {
    std::string m = maiusculas(mensagem);
    return m.find("DUPLICATE") != std::string::npos ||
           m.find("UNIQUE CONSTRAINT FAILED") != std::string::npos;
}
}  // namespace

void DefineRetaguardaDM(std::shared_ptr<IDMRetaguarda> r) {
    std::lock_guard<std::mutex> l(g_mutex);
    retaguarda() = std::move(r);
}

TDM& DM() {
    std::lock_guard<std::mutex> l(g_mutex);
    if (!instancia()) throw std::logic_error("O módulo de dados não foi criado");
    return *instancia();
}

void CriaDM() {
    auto dm = std::make_unique<TDM>();
    std::lock_guard<std::mutex> l(g_mutex);
    instancia() = std::move(dm);
}

void LiberaDM() {
    std::unique_ptr<TDM> velho;
    std::lock_guard<std::mutex> l(g_mutex);
    velho = std::move(instancia());
}

bool DMCriado() {
    std::lock_guard<std::mutex> l(g_mutex);
    return static_cast<bool>(instancia());
}

TDM::TDM()
    : dbPDV(std::make_shared<TSQLiteConexao>(Caminhos::TavriDat())),
      qrConsult(dbPDV),
      qrFaz(dbPDV),
      qrGeral(dbPDV),
      qrInterno(dbPDV),
      qrFazRTx(dbPDV),
      qrConsRTx(dbPDV),
      qrSis(dbPDV, {"select * from cdsis000"}),
      qrRez(dbPDV,
            {"select RezFil,RezDat,RezArq,RezGer,RezFtp,RezFec,RezCrz", "from cdrez000", "order by RezDat"}),
      qrFecCai(dbPDV, {"select p.PagEsp,sum(p.PagVal) as valor,t.TipDsc,t.TipPos,t.TipOpe",
                       "from cdpag000 p,tbtip001 t", "where p.PagDHA=?", "  and p.PagDev='N'",
                       "  and t.TipCod=p.PagEsp", "group by p.PagEsp", "order by t.TipPos"}),
      qrVen(dbPDV, {"select * ", "from cdusu000", "order by UsuNom"}),
      qrSavXMLC(dbPDV, {"insert into cdcup00xc (CupPdv,CupDHA,CupTrn,CupCup,CupXML,CupChv,CupSes)",
                        "values (:PDV,:DHA,:TRN,:CUP,:XML,:CHV,:SESSAO)"}) {
    FSeqEnt = 0;
}

TDM::~TDM() = default;

// ---- generic operations -----------------------------------------------------

namespace {
int roda(TDMQuery& q, const std::string& sql, const Valores& valores, char modo) {
    try {
        q.Texto(sql);
        q.Params = valores;
        if (modo == 'E' || modo == 'e')
            q.ExecSQL();
        else
            q.Open();
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}
}  // namespace

int TDM::FazGeral(const std::string& sql, char modo) { return roda(qrGeral, sql, {}, modo); }
int TDM::FazGeral(const std::string& sql, const Valores& valores, char modo) {
    return roda(qrGeral, sql, valores, modo);
}
int TDM::FazInterno(const std::string& sql, char modo) { return roda(qrInterno, sql, {}, modo); }
int TDM::FazInterno(const std::string& sql, const Valores& valores, char modo) {
    return roda(qrInterno, sql, valores, modo);
}

bool TDM::FazConsult(const std::string& sql, const Valores& valores) {
    qrConsult.Texto(sql);
    qrConsult.Params = valores;
    try {
        qrConsult.Open();
        return true;
    } catch (const EDatabaseError& e) {
        gravaErro("err", ".cns", sql, e.what());
        return false;
    }
}

bool TDM::Faz(const std::string& sql, const Valores& valores) {
    qrFaz.Texto(sql);
    qrFaz.Params = valores;
    try {
        qrFaz.ExecSQL();
        return true;
    } catch (const EDatabaseError& e) {
        gravaErro("Dat", ".err", sql, e.what());
        return ehDuplicado(e.what());
    }
}

bool TDM::FazRTx(const std::string& sql, const Valores& valores) {
    try {
        qrFazRTx.Texto(sql);
        qrFazRTx.Params = valores;
        qrFazRTx.ExecSQL();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TDM::FazConsRTx(const std::string& sql, const Valores& valores) {
    qrConsRTx.Texto(sql);
    qrConsRTx.Params = valores;
    qrConsRTx.Open();
}

void TDM::gravaErro(const std::string& prefixo, const std::string& extensao, const std::string& sql,
                    const std::string& mensagem) {
    // Named by the second, as the support staff know them. A second failure in
    // the same second is appended, so the first one is not lost.
    std::string nome = Caminhos::Log() + prefixo + FormatDateTime("ddmmyyhhnnss", Now()) + extensao;
    std::ofstream f(nome, std::ios::binary | std::ios::app);
    if (f) f << sql << "\n" << mensagem << "\n";
}

// ---- text log, SAT signature ------------------------------------------------

void TDM::GravaLog(const std::string& texto) { GravaLogErro(Caminhos::Log(), Now(), texto); }

void TDM::ChecaMudanca() {
    const std::string arquivo = Caminhos::Dat() + "assinaturaSAT.txt";
    try {
        std::error_code ec;
        if (fs::exists(arquivo, ec)) {
            std::ifstream f(arquivo, std::ios::binary);
            std::string linha;
            std::getline(f, linha);
            f.close();
            if (!linha.empty() && linha.back() == '\r') linha.pop_back();
            // A file still being written can read empty: keep it for the next
            // pass rather than wipe the stored signature.
            bool vazia = std::all_of(linha.begin(), linha.end(),
                                     [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
            if (!vazia && Faz("update cdfil000 set FilAss=?", {linha})) fs::remove(arquivo, ec);
        }
    } catch (...) {
        if (AtualizaMensagem) AtualizaMensagem();
        throw;
    }
    if (AtualizaMensagem) AtualizaMensagem();
}

// ---- back office --------------------------------------------------------------

int TDM::PegaSaldoCliente(int cliente, double& saldo) {
    auto r = [] {
        std::lock_guard<std::mutex> l(g_mutex);
        return retaguarda();
    }();
    if (!r) return -1;
    return r->PegaSaldoCliente(*this, cliente, saldo);
}

int TDM::InitTerm(int filial, int terminal, std::string& dataHora) {
    auto r = [] {
        std::lock_guard<std::mutex> l(g_mutex);
        return retaguarda();
    }();
    if (!r) throw std::runtime_error("Erro de Conexão : retaguarda não configurada");
    return r->InitTerm(*this, filial, terminal, dataHora);
}

int TDM::PegaHoraServ(int filial, int terminal) {
    auto r = [] {
        std::lock_guard<std::mutex> l(g_mutex);
        return retaguarda();
    }();
    if (!r) return -1;
    try {
        return r->PegaHoraServ(*this, filial, terminal);
    } catch (...) {
        return -1;
    }
}
