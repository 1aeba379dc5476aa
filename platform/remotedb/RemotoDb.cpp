#include "platform/remotedb/RemotoDb.h"

#include <mysql.h>

#include <cstring>

namespace zorbal::remotedb {

namespace {

struct Stmt {
    MYSQL_STMT* s = nullptr;
    ~Stmt() {
        if (s) mysql_stmt_close(s);
    }
};

[[noreturn]] void falhaStmt(MYSQL_STMT* s, const std::string& oque) {
    throw TRemotoErro(oque + ": " + mysql_stmt_error(s), mysql_stmt_errno(s));
}

// Prepares the text and binds the values as strings (or NULL). `buffers` keeps the
// lengths alive until the statement runs.
void preparaEBinda(MYSQL_STMT* s, const std::string& sql, const std::vector<TValorRemoto>& valores,
                   std::vector<MYSQL_BIND>& binds, std::vector<unsigned long>& tamanhos,
                   std::vector<my_bool>& nulos) {
    if (mysql_stmt_prepare(s, sql.c_str(), sql.size()) != 0) falhaStmt(s, "preparando o comando");
    const unsigned long n = mysql_stmt_param_count(s);
    if (n != valores.size())
        throw TRemotoErro("o comando pede " + std::to_string(n) + " valores e recebeu " +
                          std::to_string(valores.size()));
    binds.assign(n, MYSQL_BIND{});
    tamanhos.assign(n, 0);
    nulos.assign(n, 0);
    for (unsigned long i = 0; i < n; ++i) {
        MYSQL_BIND& b = binds[i];
        b.buffer_type = MYSQL_TYPE_STRING;
        if (valores[i]) {
            b.buffer = const_cast<char*>(valores[i]->data());
            tamanhos[i] = valores[i]->size();
            b.buffer_length = tamanhos[i];
            b.length = &tamanhos[i];
        } else {
            nulos[i] = 1;
            b.is_null = &nulos[i];
        }
    }
    if (n > 0 && mysql_stmt_bind_param(s, binds.data()) != 0) falhaStmt(s, "ligando os valores");
}

}  // namespace

TRemotoDb::TRemotoDb(TRemotoConfig cfg) : FCfg(std::move(cfg)) {}

TRemotoDb::~TRemotoDb() { Desconecta(); }

void TRemotoDb::Conecta() {
    if (FConexao) return;
    MYSQL* m = mysql_init(nullptr);
    if (!m) throw TRemotoErro("sem memória para a conexão remota");
    unsigned int t = static_cast<unsigned int>(FCfg.TimeoutSegundos);
    mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &t);
    mysql_options(m, MYSQL_OPT_READ_TIMEOUT, &t);
    mysql_options(m, MYSQL_OPT_WRITE_TIMEOUT, &t);
    mysql_options(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (FCfg.Socket.empty()) {
        unsigned int tcp = MYSQL_PROTOCOL_TCP;
        mysql_options(m, MYSQL_OPT_PROTOCOL, &tcp);
    }
    const char* host = FCfg.Servidor.empty() ? nullptr : FCfg.Servidor.c_str();
    const char* sock = FCfg.Socket.empty() ? nullptr : FCfg.Socket.c_str();
    if (!mysql_real_connect(m, host, FCfg.Usuario.c_str(), FCfg.Senha.c_str(),
                            FCfg.Banco.empty() ? nullptr : FCfg.Banco.c_str(),
                            static_cast<unsigned int>(FCfg.Porta), sock, 0)) {
        TRemotoErro e(std::string("conectando ao banco remoto: ") + mysql_error(m), mysql_errno(m));
        mysql_close(m);
        throw e;
    }
    FConexao = m;
}

void TRemotoDb::Desconecta() {
    if (FConexao) {
        mysql_close(FConexao);
        FConexao = nullptr;
    }
}

st_mysql* TRemotoDb::exige() {
    if (!FConexao) throw TRemotoErro("banco remoto não conectado");
    return FConexao;
}

void TRemotoDb::falha(const std::string& oque) {
    throw TRemotoErro(oque + ": " + mysql_error(FConexao), mysql_errno(FConexao));
}

unsigned long long TRemotoDb::Executa(const std::string& sql, const std::vector<TValorRemoto>& valores) {
    Stmt st;
    st.s = mysql_stmt_init(exige());
    if (!st.s) falha("criando o comando");
    std::vector<MYSQL_BIND> binds;
    std::vector<unsigned long> tam;
    std::vector<my_bool> nulos;
    preparaEBinda(st.s, sql, valores, binds, tam, nulos);
    if (mysql_stmt_execute(st.s) != 0) falhaStmt(st.s, "executando o comando");
    return mysql_stmt_affected_rows(st.s);
}

TConsultaRemota TRemotoDb::Consulta(const std::string& sql, const std::vector<TValorRemoto>& valores) {
    Stmt st;
    st.s = mysql_stmt_init(exige());
    if (!st.s) falha("criando a consulta");
    std::vector<MYSQL_BIND> binds;
    std::vector<unsigned long> tam;
    std::vector<my_bool> nulos;
    preparaEBinda(st.s, sql, valores, binds, tam, nulos);
    if (mysql_stmt_execute(st.s) != 0) falhaStmt(st.s, "executando a consulta");

    TConsultaRemota r;
    MYSQL_RES* meta = mysql_stmt_result_metadata(st.s);
    if (!meta) return r;
    const unsigned int ncol = mysql_num_fields(meta);
    MYSQL_FIELD* campos = mysql_fetch_fields(meta);
    for (unsigned int i = 0; i < ncol; ++i) r.Colunas.emplace_back(campos[i].name);
    mysql_free_result(meta);

    // Fetch with zero-length buffers to learn each value's length, then the value itself.
    std::vector<MYSQL_BIND> saida(ncol, MYSQL_BIND{});
    std::vector<unsigned long> comp(ncol, 0);
    std::vector<my_bool> nulo(ncol, 0), erro(ncol, 0);
    for (unsigned int i = 0; i < ncol; ++i) {
        saida[i].buffer_type = MYSQL_TYPE_STRING;
        saida[i].length = &comp[i];
        saida[i].is_null = &nulo[i];
        saida[i].error = &erro[i];
    }
    if (ncol > 0 && mysql_stmt_bind_result(st.s, saida.data()) != 0) falhaStmt(st.s, "ligando o resultado");
    if (mysql_stmt_store_result(st.s) != 0) falhaStmt(st.s, "lendo o resultado");
    for (;;) {
        int f = mysql_stmt_fetch(st.s);
        if (f == MYSQL_NO_DATA) break;
        if (f == 1) falhaStmt(st.s, "lendo uma linha");
        TLinhaRemota linha(ncol);
        for (unsigned int i = 0; i < ncol; ++i) {
            if (nulo[i]) continue;
            std::string v(comp[i], '\0');
            if (comp[i] > 0) {
                MYSQL_BIND b{};
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = v.data();
                b.buffer_length = comp[i];
                if (mysql_stmt_fetch_column(st.s, &b, i, 0) != 0) falhaStmt(st.s, "lendo uma coluna");
            }
            linha[i] = std::move(v);
        }
        r.Linhas.push_back(std::move(linha));
    }
    return r;
}

void TRemotoDb::Inicia() {
    if (mysql_autocommit(exige(), 0) != 0) falha("iniciando a transação");
}

void TRemotoDb::Confirma() {
    if (mysql_commit(exige()) != 0) falha("confirmando a transação");
    if (mysql_autocommit(FConexao, 1) != 0) falha("voltando ao modo automático");
}

void TRemotoDb::Desfaz() noexcept {
    if (!FConexao) return;
    mysql_rollback(FConexao);
    mysql_autocommit(FConexao, 1);
}

}  // namespace zorbal::remotedb
