// The download run against the stand-in back office into a real installation.
#include <cmath>

#include "CargaTeste.h"
#include "common/Currency.h"

namespace {

// Turns a sample value into the text a column should hold. Strings come out without their JSON
// quotes; any other value comes out through dump(), so both "7" and 7 compare as 7.
std::string Txt(const nlohmann::json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// Trims only spaces, not tabs or newlines, at both ends, and an all-space string gives empty.
// Example: "  5KG " has first non-space 2 and last 4, so substr(2, 4 - 2 + 1) gives "5KG".
std::string Aparado(std::string s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// One column of one row, by key.
std::string Coluna(const std::string& arquivo, const std::string& sql) {
    // Opens the file read-only, so a check cannot change the installation it inspects.
    sqlite3* db = nullptr;
    sqlite3_open_v2(arquivo.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    // The markers "<sem linha>" (no row) and "<null>" (NULL column) stand out in a failed
    // comparison, where an empty string would not.
    std::string r = "<sem linha>";
    if (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        r = t ? reinterpret_cast<const char*>(t) : "<null>";
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
}

}  // namespace

TEST_F(CargaTeste, CargaCompletaTrazTodasAsTabelas) {
    Inicia();
    ASSERT_EQ(Roda(kCrgCompleta), 0);
    // Each table must hold exactly as many rows as its sample file. A shorter or longer table
    // means a row was skipped or stored twice.
    for (auto& t : Tabelas()) {
        SCOPED_TRACE(t.tabela);
        EXPECT_EQ(Conta(t.Arquivo(), t.tabela), int64_t(LeAmostra(Dados(), t.amostra).linhas.size()));
    }
    EXPECT_TRUE(fecha_);
    EXPECT_EQ(tela_.textos.back(), "Carga executada com Sucesso <ESC>");
    // The bar ends reset to 0. maiorPosicao keeps its peak: 3000, the row count of the items
    // sample, which is the largest table.
    EXPECT_EQ(tela_.posicao, 0);
    // The screen's texts, in the order of the run.
    std::vector<std::string> esperados = {"Obtendo Itens do Servidor...",
                                          "Trabalhos Iniciais",
                                          "Processando Itens...",
                                          "Obtendo ICMS do Servidor...",
                                          "Trabalhos Iniciais",
                                          "Processando Icms...",
                                          "Obtendo Unidades do Servidor...",
                                          "Trabalhos Iniciais",
                                          "Processando Unidades...",
                                          "Reparando Banco de Dados",
                                          "Obtendo Clientes do Servidor...",
                                          "Trabalhos Iniciais",
                                          "Processando Clientes...",
                                          "Obtendo Usuarios do Servidor...",
                                          "Trabalhos Iniciais",
                                          "Processando Usuarios...",
                                          "Obtendo Cartoes do Servidor...",
                                          "Trabalhos Iniciais",
                                          "Processando Cartoes...",
                                          "Obtendo Motivos do Servidor...",
                                          "Trabalhos Iniciais",
                                          "Processando Motivos...",
                                          "Carga executada com Sucesso <ESC>"};
    EXPECT_EQ(tela_.textos, esperados);
    EXPECT_EQ(tela_.maiorPosicao, 3000);
    auto e = srv_.Estado();
    EXPECT_EQ(e["logins"], e["logouts"]) << "the token is released";
    EXPECT_FALSE(e["concluidas"].empty()) << "the finish notice went out";
    // A successful run leaves the download log empty.
    EXPECT_EQ(LogCarga(), "");
}

TEST_F(CargaTeste, CamposDosItens) {
    Inicia();
    ASSERT_EQ(Roda(kCrgCompleta), 0);
    Amostra a = LeAmostra(Dados(), "produtos");
    // Checks the first, second, a middle and the last row, so both ends of the stream are covered.
    for (size_t i : {size_t(0), size_t(1), size_t(500), a.linhas.size() - 1}) {
        SCOPED_TRACE(i);
        // Items are keyed by the barcode PreCba, stored in IteCod; the internal code PreCod goes
        // to IteInt.
        std::string chave = " from cdite000 where IteCod=" + Txt(a.Valor(i, "PreCba"));
        auto col = [&](const char* c) { return Coluna(Ite(), std::string("select ") + c + chave); };
        EXPECT_EQ(col("IteInt"), Txt(a.Valor(i, "PreCod")));
        // PreDsc and PreRef are trimmed, joined by one space and trimmed again, so an empty
        // reference leaves no trailing space: "FEIJAO" + " " + "" gives "FEIJAO".
        EXPECT_EQ(col("IteDsc"),
                  Aparado(Aparado(Txt(a.Valor(i, "PreDsc"))) + " " + Aparado(Txt(a.Valor(i, "PreRef")))));
        std::string und = Txt(a.Valor(i, "PreUnd"));
        // An empty PreUnd falls back to the original unit PreUndOri.
        EXPECT_EQ(col("IteUnd"), und.empty() ? Txt(a.Valor(i, "PreUndOri")) : und);
        EXPECT_EQ(col("IteTip"), Txt(a.Valor(i, "PreTip")));
        EXPECT_EQ(col("IteImp"), Txt(a.Valor(i, "PreImp")));
        EXPECT_EQ(col("IteNCM"), Txt(a.Valor(i, "PreNcm")));
        EXPECT_EQ(col("IteCest"), Txt(a.Valor(i, "PreCest")));
        // Prices pass within half a cent, since stored prices are rounded to two places (12.3456
        // is stored as "12.35" below). The PIS rate has a tighter tolerance.
        EXPECT_NEAR(std::stod(col("IteVnd")), a.Valor(i, "PreVnd").get<double>(), 0.005);
        EXPECT_NEAR(std::stod(col("ItePisAlq")), a.Valor(i, "PrePisAlq").get<double>(), 0.0005);
        EXPECT_NEAR(std::stod(col("IteImpFed")), a.Valor(i, "PreImpFed").get<double>(), 0.005);
    }
}

TEST_F(CargaTeste, CamposDasOutrasTabelas) {
    Inicia();
    ASSERT_EQ(Roda(kCrgCompleta), 0);
    struct Caso {
        const char* amostra;
        bool ite;
        const char* sql;  // '%' is the key of the row
        const char* campo;
    };
    // ite picks the items file (Ite()) or the data file (Dat()). campo names the sample column,
    // which need not match the table column: TipDsc feeds UndDsc, and forCGC feeds CrtAdmCGC.
    for (const Caso& c :
         {Caso{"icms", true, "select IcmDsc from cdicm000 where IcmCod=%", "IcmDsc"},
          Caso{"icms", true, "select IcmImp from cdicm000 where IcmCod=%", "IcmImp"},
          Caso{"unidades", true, "select UndDsc from cdund000 where UndCod='%'", "TipDsc"},
          Caso{"clientes", false, "select CliNom from cdcli000 where CliCod=%", "CliNom"},
          Caso{"clientes", false, "select CliCpf from cdcli000 where CliCod=%", "CliCpf"},
          Caso{"usuarios", false, "select UsuNom from cdusu000 where UsuCod='%'", "UsuNom"},
          Caso{"usuarios", false, "select UsuSen from cdusu000 where UsuCod='%'", "UsuSen"},
          Caso{"cartoes", false, "select CrtAdmCGC from cdcrt000 where CrtCod=%", "forCGC"},
          Caso{"cartoes", false, "select CrtAdmDsc from cdcrt000 where CrtCod=%", "CrtAdmMsk"},
          Caso{"motivos", false, "select MotDsc from cdmot000 where MotCod=%", "MotDsc"},
          Caso{"motivos", false, "select MotDes from cdmot000 where MotCod=%", "MotDes"}}) {
        SCOPED_TRACE(std::string(c.amostra) + " " + c.campo);
        Amostra a = LeAmostra(Dados(), c.amostra);
        for (size_t i : {size_t(0), a.linhas.size() - 1}) {
            std::string sql = c.sql;
            // Only the first '%' is replaced, by the row's first sample column. Text keys get
            // their quotes from the sql itself.
            sql.replace(sql.find('%'), 1, Txt(a.linhas[i][0]));
            // The expected value is trimmed, because stored text is trimmed.
            EXPECT_EQ(Coluna(c.ite ? Ite() : Dat(), sql), Aparado(Txt(a.Valor(i, c.campo))));
        }
    }
    // The stored balance is 0 whatever the sample holds. Customer 1's limit must come through as
    // 500.
    EXPECT_EQ(std::stod(Coluna(Dat(), "select CliSal from cdcli000 limit 1")), 0.0)
        << "the balance is not downloaded";
    EXPECT_EQ(std::stod(Coluna(Dat(), "select CliLim from cdcli000 where CliCod=1")), 500.0);
}

// The NFC-e filter: items without NCM stay off an NFC-e terminal only.
class FiltroNfc : public CargaTeste, public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(FiltroNfc, ItensSemNcm) {
    Inicia();
    // dsp is the fiscal device passed to the run. filtra says whether items with an empty NCM must
    // be left out.
    auto [dsp, filtra] = GetParam();
    ASSERT_EQ(Roda(kCrgCompleta, dsp), 0);
    Amostra a = LeAmostra(Dados(), "produtos");
    int64_t semNcm = 0;
    for (auto& r : a.linhas) semNcm += Txt(r[a.Indice("PreNcm")]).empty();
    // The sample must contain items without NCM, or the filter would pass without being tested.
    ASSERT_GT(semNcm, 0);
    EXPECT_EQ(Conta(Ite(), "cdite000"), int64_t(a.linhas.size()) - (filtra ? semNcm : 0));
    EXPECT_EQ(Conta(Ite(), "cdite000", "coalesce(IteNCM,'')=''"), filtra ? 0 : semNcm);
    // Rows that are filtered out still move the bar, so its peak equals the sample size.
    EXPECT_EQ(tela_.maiorPosicao, int64_t(a.linhas.size())) << "every row counts on the bar";
}
// Only "NFC" filters. SAT, ECF and an empty device keep every item.
INSTANTIATE_TEST_SUITE_P(Dispositivos, FiltroNfc,
                         ::testing::Values(std::make_pair("NFC", true), std::make_pair("SAT", false),
                                           std::make_pair("ECF", false), std::make_pair("", false)));

// Rows built for the rules of the item mapping.
TEST_F(CargaTeste, RegrasDosItens) {
    std::string pasta = CopiaDados();
    Amostra a = LeAmostra(pasta, "produtos");
    // Only three rows remain, each built for one rule. Row 0 has an empty unit, so "KG" comes from
    // PreUndOri, and its padded description and reference must join as "ARROZ BRANCO 5KG". Row 1
    // has an empty reference. Row 2 has a four-place price that must be stored as "12.35".
    a.linhas.resize(3);
    auto& r0 = a.linhas[0];
    r0[a.Indice("PreUnd")] = "";
    r0[a.Indice("PreUndOri")] = "KG";
    r0[a.Indice("PreDsc")] = "ARROZ BRANCO   ";
    r0[a.Indice("PreRef")] = "   5KG ";
    auto& r1 = a.linhas[1];
    r1[a.Indice("PreRef")] = "";
    r1[a.Indice("PreDsc")] = "FEIJAO";
    a.linhas[2][a.Indice("PreVnd")] = 12.3456;
    GravaAmostra(pasta, "produtos", a);
    Inicia();
    ASSERT_EQ(Roda(kCrgCompleta), 0);
    auto col = [&](size_t i, const char* c) {
        return Coluna(
            Ite(), std::string("select ") + c + " from cdite000 where IteCod=" + Txt(a.Valor(i, "PreCba")));
    };
    EXPECT_EQ(col(0, "IteUnd"), "KG");
    EXPECT_EQ(col(0, "IteDsc"), "ARROZ BRANCO 5KG");
    // "FEIJAO " reaches the entity; it stores values trimmed.
    EXPECT_EQ(col(1, "IteDsc"), "FEIJAO");
    EXPECT_EQ(col(2, "IteVnd"), "12.35");
}

TEST_F(CargaTeste, TabelaVaziaEsvaziaALocal) {
    Inicia();
    ASSERT_EQ(Roda(kCrgParametros), 0);
    // The first run must fill cdmot000, so that a later count of 0 proves the empty download
    // removed rows.
    ASSERT_GT(Conta(Dat(), "cdmot000"), 0);
    srv_.Para();
    std::string pasta = CopiaDados();
    Amostra a = LeAmostra(pasta, "motivos");
    a.linhas.clear();
    GravaAmostra(pasta, "motivos", a);
    Inicia();
    tela_ = TelaGravada();
    ASSERT_EQ(Roda(kCrgParametros), 0);
    EXPECT_EQ(Conta(Dat(), "cdmot000"), 0);
    // The last bar maximum recorded is 0, matching the empty reasons table.
    EXPECT_EQ(tela_.maximos.back(), 0);
}

// A single group replaces its own tables and no other.
struct Grupo {
    // crg is the run code given to Roda. tabelas lists the tables that run must replace.
    int crg;
    std::vector<std::string> tabelas;
};
class Grupos : public CargaTeste, public ::testing::WithParamInterface<Grupo> {};

TEST_P(Grupos, SoAsSuasTabelas) {
    Inicia();
    ASSERT_EQ(Roda(kCrgCompleta), 0);
    // Remove some rows everywhere, so a replaced table is told from a kept one.
    for (auto& t : Tabelas())
        Executa(t.Arquivo(), std::string("delete from ") + t.tabela + " where rowid % 2 = 0");
    // A group run must leave this SisChk value as it is.
    Executa(Dat(), "update cdsis000 set SisChk='20200101'");
    auto antes = Fotos();
    tela_ = TelaGravada();
    ASSERT_EQ(Roda(GetParam().crg), 0);
    for (auto& t : Tabelas()) {
        SCOPED_TRACE(t.tabela);
        // A table belongs to the group if its name appears in tabelas. Group tables are back at
        // full sample size; every other table must dump exactly as in the snapshot, still missing
        // the deleted rows.
        bool doGrupo = std::count(GetParam().tabelas.begin(), GetParam().tabelas.end(), t.tabela) > 0;
        if (doGrupo)
            EXPECT_EQ(Conta(t.Arquivo(), t.tabela), int64_t(LeAmostra(Dados(), t.amostra).linhas.size()));
        else
            EXPECT_EQ(Despeja(t.Arquivo(), t.tabela), antes[t.tabela]);
    }
    EXPECT_EQ(Coluna(Dat(), "select SisChk from cdsis000"), "20200101");
    EXPECT_EQ(tela_.textos.back(), "Carga executada com Sucesso <ESC>");
}
// The parameters run replaces cards and reasons together.
INSTANTIATE_TEST_SUITE_P(Menu, Grupos,
                         ::testing::Values(Grupo{kCrgClientes, {"cdcli000"}},
                                           Grupo{kCrgUsuarios, {"cdusu000"}},
                                           Grupo{kCrgParametros, {"cdcrt000", "cdmot000"}}));
