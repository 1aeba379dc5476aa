/*
 * Fixture and helpers for testing the master-data download. The SQLite helpers open each database
 * file directly, so tests can snapshot tables before and after a run, count rows and change data
 * behind the data module's back. Sample files are JSON lines: a header object with a "fields"
 * array, then one JSON array per row in field order. A test may call CopiaDados to edit a private
 * copy, must call Inicia before Roda, and TearDown undoes SetUp in reverse order.
 */
#pragma once
// Fixture of the master-data download: a migrated installation with its data
// module, the back-office stand-in on an ephemeral loopback port, and a screen
// port that records what the run shows.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "ServidorBO.h"
#include "backoffice/uAuth.h"
#include "backoffice/uCrgIni_core.h"
#include "common/Paths.h"
#include "store/uDM.h"
#include "tests/support/Instalacao.h"

// Records texts and the progress bar.
class TelaGravada : public ICrgIniTela {
  public:
    // Every text shown, in order, for Mostrou and direct checks.
    std::vector<std::string> textos;
    std::vector<int64_t> maximos;
    // posicao is the last bar position, or -1 if BarraPos was never called; maiorPosicao keeps the
    // highest one.
    int64_t posicao = -1, maiorPosicao = 0;
    int bombeios = 0;
    // Runs on each ProcessMessages call, letting a test act in the middle of a download.
    std::function<void()> aoBombear;
    void Texto(const std::string& t) override { textos.push_back(t); }
    void BarraMax(int64_t m) override { maximos.push_back(m); }
    void BarraPos(int64_t p) override {
        posicao = p;
        if (p > maiorPosicao) maiorPosicao = p;
    }
    void ProcessMessages() override {
        ++bombeios;
        if (aoBombear) aoBombear();
    }
    // Matches a whole text exactly, not a substring.
    bool Mostrou(const std::string& t) const {
        return std::find(textos.begin(), textos.end(), t) != textos.end();
    }
};

// Tables of both databases, as text, to compare before and after a run.
inline std::string Despeja(const std::string& arquivo, const std::string& tabela) {
    sqlite3* db = nullptr;
    // Read-only, with a five-second busy timeout so a dump waits for a writer instead of failing
    // at once.
    sqlite3_open_v2(arquivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    // Sorting by the first column makes dumps comparable whatever the insertion order. Each cell
    // ends with '|', NULL is written as "<null>", and each row ends with a newline.
    std::string sql = "select * from " + tabela + " order by 1", out;
    // A failed prepare, such as a missing table, closes the handle and throws the SQLite message.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::string e = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(e);
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const unsigned char* t = sqlite3_column_text(st, i);
            out += t ? reinterpret_cast<const char*>(t) : "<null>";
            out += '|';
        }
        out += '\n';
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

inline void Executa(const std::string& arquivo, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(arquivo.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    char* erro = nullptr;
    // sqlite3_exec runs every statement in the string. The error text is copied before it is
    // freed, and the throw happens only after the handle is closed.
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &erro);
    std::string e = erro ? erro : "";
    sqlite3_free(erro);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error(e);
}

inline std::string Ite() { return Caminhos::Dat() + "tavri.ite"; }
inline std::string Dat() { return Caminhos::Dat() + "tavri.dat"; }

struct TabelaCarga {
    const char* amostra;  // file of the sample data
    const char* tabela;
    bool ite;  // in the item database
    // Selects the item database or the main database by the ite flag.
    std::string Arquivo() const { return ite ? Ite() : Dat(); }
};
inline const std::vector<TabelaCarga>& Tabelas() {
    // Seven tables: three in the item database and four in the main one. They are built once, on
    // the first call.
    static const std::vector<TabelaCarga> t = {
        {"produtos", "cdite000", true},  {"icms", "cdicm000", true},      {"unidades", "cdund000", true},
        {"clientes", "cdcli000", false}, {"usuarios", "cdusu000", false}, {"cartoes", "cdcrt000", false},
        {"motivos", "cdmot000", false}};
    return t;
}

inline int64_t Conta(const std::string& arquivo, const std::string& tabela, const std::string& onde = "") {
    sqlite3* db = nullptr;
    sqlite3_open_v2(arquivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // onde is pasted in as raw SQL after "where".
    std::string sql = "select count(*) from " + tabela + (onde.empty() ? "" : " where " + onde);
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    // Returns -1 when no row comes back, as when the statement failed to prepare and stepping it
    // fails too.
    int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// The rows of a sample file: its field names and rows.
struct Amostra {
    std::vector<std::string> campos;
    std::vector<nlohmann::json> linhas;
    int Indice(const std::string& nome) const {
        // Names compare case-insensitively by lowering each byte; an unknown name throws.
        auto baixa = [](std::string s) {
            for (auto& c : s) c = char(std::tolower((unsigned char)c));
            return s;
        };
        for (size_t i = 0; i < campos.size(); ++i)
            if (baixa(campos[i]) == baixa(nome)) return int(i);
        throw std::runtime_error("sem o campo " + nome);
    }
    const nlohmann::json& Valor(size_t linha, const std::string& campo) const {
        // at() throws when the row or column is out of range.
        return linhas.at(linha).at(Indice(campo));
    }
};
inline Amostra LeAmostra(const std::string& pasta, const std::string& nome) {
    std::ifstream f(pasta + "/" + nome + ".jsonl");
    std::string l;
    Amostra a;
    // A missing file leaves the first line empty, and parsing it throws. Later blank lines are
    // skipped.
    std::getline(f, l);
    const nlohmann::json defs = nlohmann::json::parse(l);
    for (auto& c : defs["fields"]) a.campos.push_back(c["name"].get<std::string>());
    while (std::getline(f, l))
        if (!l.empty()) a.linhas.push_back(nlohmann::json::parse(l));
    return a;
}
inline void GravaAmostra(const std::string& pasta, const std::string& nome, const Amostra& a) {
    std::ofstream f(pasta + "/" + nome + ".jsonl", std::ios::trunc);
    // The header is copied from the unmodified sample, not built from a.campos, so only the rows
    // reflect the edited Amostra.
    nlohmann::json defs = nlohmann::json::parse([&] {
        std::ifstream o(ServidorBO::DirDados() + "/" + nome + ".jsonl");
        std::string l;
        std::getline(o, l);
        return l;
    }());
    f << defs.dump() << "\n";
    for (auto& r : a.linhas) f << r.dump() << "\n";
}

class CargaTeste : public ::testing::Test {
  protected:
    void SetUp() override {
        inst_ = std::make_unique<InstalacaoTeste>();
        CriaDM();
        // The lambda reads porta_ each time the configuration is requested, so it sees the port
        // set later by Inicia.
        DefineFonteCfgServidor([this] {
            TCfgServidor c = LeCfgServidor(Caminhos::ConfigIni());
            c.Primario = "127.0.0.1";
            c.Porta = porta_;
            return c;
        });
    }
    void TearDown() override {
        // The server stops first, and the DM is released before the installation it lives in is
        // removed.
        srv_.Para();
        DefineFonteCfgServidor(nullptr);
        LiberaDM();
        inst_.reset();
    }

    // Starts the stand-in on the sample data, or on a copy changed by `muda`.
    void Inicia(const std::vector<std::string>& extra = {}) {
        srv_.Inicia(extra, pasta_);
        // The port is read only after start, because the server picks it.
        porta_ = srv_.Porta();
    }
    // A private copy of the sample data to change.
    std::string CopiaDados() {
        // Setting pasta_ makes both Inicia and Dados use this copy, so it must run before Inicia.
        pasta_ = inst_->raiz() + "/dados-bo";
        std::filesystem::copy(ServidorBO::DirDados(), pasta_, std::filesystem::copy_options::recursive);
        return pasta_;
    }
    std::string Dados() const { return pasta_.empty() ? ServidorBO::DirDados() : pasta_; }

    // Runs one download as branch 1, terminal 7, with the given fiscal device on the recorded
    // screen, keeping FechaTela's answer in fecha_.
    int Roda(int crg, const std::string& dsp = "SAT") {
        TCrgIni c(tela_, DM());
        c.crg = crg;
        c.fil = 1;
        c.ecf = 7;
        c.DspFiscal = dsp;
        int r = c.Executa();
        fecha_ = c.FechaTela();
        return r;
    }

    // Reads the whole error log; a missing file gives an empty string.
    std::string LogCarga() const {
        std::ifstream f(Caminhos::Log() + "logErro.log");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    // One dump per table in Tabelas, keyed by table name.
    std::map<std::string, std::string> Fotos() const {
        std::map<std::string, std::string> m;
        for (auto& t : Tabelas()) m[t.tabela] = Despeja(t.Arquivo(), t.tabela);
        return m;
    }

    std::unique_ptr<InstalacaoTeste> inst_;
    ServidorBO srv_;
    // Zero until Inicia starts the server.
    int porta_ = 0;
    std::string pasta_;
    TelaGravada tela_;
    // True until Roda stores FechaTela's result.
    bool fecha_ = true;
};
