// How the item download stores its rows: on a thread of its own behind a bounded queue,
// with a page cache sized for the table. A refusal that the storing meets after the
// whole answer was read still undoes the table; the cache follows the announced size.
#include "CargaTeste.h"
#include "backoffice/uCrgIni_destinos.h"

// The last row refused: the reader has already finished when the storing meets it.
TEST_F(CargaTeste, UltimaLinhaRuimDesfazATabela) {
    Inicia();
    ASSERT_EQ(Roda(kCrgCompleta), 0);
    Executa(Ite(), "delete from cdite000 where rowid % 2 = 0");
    const std::string antes = Despeja(Ite(), "cdite000");
    srv_.Para();
    const std::string pasta = CopiaDados();
    Amostra a = LeAmostra(pasta, "produtos");
    const size_t ultima = a.linhas.size() - 1;
    a.linhas[ultima][a.Indice("PreCod")] = "9Z";
    GravaAmostra(pasta, "produtos", a);
    Inicia();
    tela_ = TelaGravada();
    EXPECT_EQ(Roda(kCrgCompleta), -1);
    EXPECT_EQ(Despeja(Ite(), "cdite000"), antes);
    EXPECT_NE(LogCarga().find("Abrindo arquivo de Carga (Produtos) : '9Z'"), std::string::npos) << LogCarga();
    EXPECT_EQ(tela_.maiorPosicao, int64_t(a.linhas.size()));
    EXPECT_EQ(tela_.textos.back(), "Carga executada com Erros <ESC>");
}

// The full download drops the table's non-unique indexes while it stores and makes them
// again before the commit. After a load, and after a load a bad row undid, the indexes are
// the ones that were there (one the terminal does not know among them), and they answer.
TEST_F(CargaTeste, IndicesSobrevivemACargaEASuaFalha) {
    const std::string indices = "(select name, tbl_name, sql from sqlite_master where type = 'index')";
    Inicia();
    ASSERT_EQ(Roda(kCrgCompleta), 0);
    Executa(Ite(), "create index ixoutro on cdite000 (IteUnd, IteDsc)");
    Executa(Ite(), "create unique index ixunico on cdund000 (UndCod)");
    const std::string antes = Despeja(Ite(), indices);
    for (const char* nome : {"indite02", "indite03", "ixoutro", "ixunico"})
        ASSERT_NE(antes.find(nome), std::string::npos) << antes;

    ASSERT_EQ(Roda(kCrgCompleta), 0);
    EXPECT_EQ(Despeja(Ite(), indices), antes);
    EXPECT_EQ(Despeja(Ite(), "pragma_integrity_check"), "ok|\n");
    const int64_t itens = Conta(Ite(), "cdite000");
    ASSERT_GT(itens, 0);
    EXPECT_EQ(Conta(Ite(), "cdite000 indexed by ixoutro", "IteUnd >= ''"), itens);

    srv_.Para();
    const std::string pasta = CopiaDados();
    Amostra a = LeAmostra(pasta, "produtos");
    a.linhas.back()[a.Indice("PreCod")] = "9Z";
    GravaAmostra(pasta, "produtos", a);
    Inicia();
    tela_ = TelaGravada();
    EXPECT_EQ(Roda(kCrgCompleta), -1);
    EXPECT_EQ(Despeja(Ite(), indices), antes);
    EXPECT_EQ(Despeja(Ite(), "pragma_integrity_check"), "ok|\n");
    EXPECT_EQ(Conta(Ite(), "cdite000"), itens);
}

TEST(CacheDaCarga, SegueOTamanhoAnunciado) {
    struct Caso {
        int64_t linhas, kib;
    };
    for (const Caso& c : {Caso{-1, kCacheCargaMaxKiB}, Caso{0, 2048}, Caso{3000, 2048},
                          Caso{100000, 100000 * kBytesPorLinhaCarga / 1024 + 1},
                          Caso{1000000, kCacheCargaMaxKiB}, Caso{50000000, kCacheCargaMaxKiB}})
        EXPECT_EQ(CacheCargaKiB(c.linhas), c.kib) << c.linhas;
}
