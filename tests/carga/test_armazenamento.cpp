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

TEST(CacheDaCarga, SegueOTamanhoAnunciado) {
    struct Caso {
        int64_t linhas, kib;
    };
    for (const Caso& c : {Caso{-1, kCacheCargaMaxKiB}, Caso{0, 2048}, Caso{3000, 2048},
                          Caso{100000, 100000 * kBytesPorLinhaCarga / 1024 + 1},
                          Caso{1000000, kCacheCargaMaxKiB}, Caso{50000000, kCacheCargaMaxKiB}})
        EXPECT_EQ(CacheCargaKiB(c.linhas), c.kib) << c.linhas;
}
