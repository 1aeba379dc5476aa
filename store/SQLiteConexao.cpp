/*
 * Wraps one SQLite connection: it opens and checks the file, runs statements with bound values,
 * reads results into TResultSet rows, and throws EDatabaseError on every failure. Statements with
 * values, and all queries, go through prepara. It keeps up to kCacheMax compiled statements keyed
 * by SQL text, in a most-recently-used list (lru_) with a map (cache_) of iterators into it. Reset
 * returns each cached statement to a reusable state when the call ends, even by exception. Each
 * cache entry also keeps the column names of its last result, so results of the same query share
 * one TCampos.
 */
#include "store/SQLiteConexao.h"

#include "store/EDatabaseError.h"

namespace {
// Converts by the value's own storage class, not the declared column type; NULL gives an empty
// Valor.
Valor leColuna(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER:
            return Valor(static_cast<long long>(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT:
            return Valor(sqlite3_column_double(st, i));
        case SQLITE_TEXT: {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            // The explicit byte count keeps embedded zero bytes in the text.
            return Valor(std::string(p, size_t(sqlite3_column_bytes(st, i))));
        }
        case SQLITE_BLOB: {
            auto p = static_cast<const char*>(sqlite3_column_blob(st, i));
            // A zero-length blob yields a null pointer, hence the "" fallback.
            return Valor(Blob{std::string(p ? p : "", size_t(sqlite3_column_bytes(st, i)))});
        }
        default:
            return Valor();
    }
}

// Resets a cached statement whatever way the caller leaves.
struct Reset {
    sqlite3_stmt* st;
    ~Reset() {
        // Resetting and then clearing the bindings means the next use starts with no values left
        // from this one.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};
}  // namespace

TSQLiteConexao::TSQLiteConexao(const std::string& caminho) : caminho_(caminho) {
    // Nothing here reads SQLite's memory statistics; keeping them costs a process-wide lock
    // on every allocation, a large share of a bulk load. Only possible before SQLite starts
    // (a later call is refused and changes nothing).
    static const int semEstatisticas = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)semEstatisticas;
    int rc = sqlite3_open_v2(caminho.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still allocate a handle that holds the message; without one, only the
        // code's generic text is available.
        std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw EDatabaseError(msg + " (" + caminho + ")");
    }
    // Result codes stay in their plain form.
    sqlite3_extended_result_codes(db_, 0);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Double-quoted text that names no column is read as a string literal, in both schema and data
    // statements.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
    try {
        // Reading the schema first: a file that is not a database fails here,
        // before anything could write to it.
        Consulta("select count(*) from sqlite_master");
        // WAL and full sync are set only after the file has been shown to be a database.
        Executa("PRAGMA journal_mode=WAL");
        Executa("PRAGMA synchronous=FULL");
    } catch (const EDatabaseError& e) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        // The message is rebuilt from the database's own text plus the path, dropping the "Erro :
        // " prefix so it is not doubled.
        throw EDatabaseError(e.nativo() + " (" + caminho + ")");
    }
}

TSQLiteConexao::~TSQLiteConexao() {
    // Cached statements are finalized before the handle is closed.
    esvaziaCache();
    if (db_) sqlite3_close_v2(db_);
}

void TSQLiteConexao::esvaziaCache() {
    for (auto& [sql, c] : lru_) sqlite3_finalize(c.st);
    lru_.clear();
    cache_.clear();
}

void TSQLiteConexao::falha(int rc) {
    std::string msg = sqlite3_errmsg(db_);
    // SQLite may report "not an error" when the code did not come from the connection's last call;
    // the code's generic text is used instead.
    if (msg.empty() || msg == "not an error") msg = sqlite3_errstr(rc);
    throw EDatabaseError(msg);
}

TSQLiteConexao::Compilado& TSQLiteConexao::prepara(const std::string& sql) {
    if (auto it = cache_.find(sql); it != cache_.end()) {
        // Moves a hit to the front without copying; the entry, and the reference returned, stay
        // where they are in the list.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->second;
    }
    sqlite3_stmt* st = nullptr;
    // Only the first statement of sql is compiled; any tail is ignored.
    int rc = sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) falha(rc);
    // Empty SQL, or SQL with only comments, compiles to no statement.
    if (!st) throw EDatabaseError("comando vazio");
    lru_.emplace_front(sql, Compilado{st, nullptr});
    cache_[sql] = lru_.begin();
    // The least recently used entry is evicted after insertion, so the cache never exceeds
    // kCacheMax.
    if (lru_.size() > kCacheMax) {
        cache_.erase(lru_.back().first);
        sqlite3_finalize(lru_.back().second.st);
        lru_.pop_back();
    }
    return lru_.front().second;
}

void TSQLiteConexao::liga(sqlite3_stmt* st, const Valores& valores) {
    int n = sqlite3_bind_parameter_count(st);
    // The count must match exactly; for example, two placeholders with three values throws before
    // anything is bound.
    if (int(valores.size()) != n)
        throw EDatabaseError("esperados " + std::to_string(n) + " valores, recebidos " +
                             std::to_string(valores.size()));
    for (int i = 0; i < n; ++i) {
        const auto& d = valores[size_t(i)].dado();
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(d))
            rc = sqlite3_bind_null(st, i + 1);
        else if (auto p = std::get_if<int64_t>(&d))
            rc = sqlite3_bind_int64(st, i + 1, *p);
        else if (auto p = std::get_if<double>(&d))
            rc = sqlite3_bind_double(st, i + 1, *p);
        else if (auto p = std::get_if<std::string>(&d))
            rc = sqlite3_bind_text(st, i + 1, p->data(), int(p->size()), SQLITE_TRANSIENT);
        else if (auto p = std::get_if<Blob>(&d))
            rc = sqlite3_bind_blob(st, i + 1, p->bytes.data(), int(p->bytes.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) falha(rc);
    }
}

void TSQLiteConexao::Executa(const std::string& sql, const Valores& valores) {
    if (!valores.empty()) {
        sqlite3_stmt* st = prepara(sql).st;
        Reset r{st};
        liga(st, valores);
        int rc;
        // Rows a statement returns are stepped through and discarded.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) falha(rc);
        return;
    }
    // Without values the text may hold several statements; each runs in turn.
    const char* resto = sql.c_str();
    // Uncached: each statement is compiled, run and finalized in turn. Statements before a failing
    // one have already taken effect.
    while (resto && *resto) {
        sqlite3_stmt* st = nullptr;
        const char* cauda = nullptr;
        int rc = sqlite3_prepare_v2(db_, resto, -1, &st, &cauda);
        if (rc != SQLITE_OK) falha(rc);
        if (!st) break;  // only blanks or comments left
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            // The message is read before finalizing, and the statement is released before the
            // throw.
            std::string msg = sqlite3_errmsg(db_);
            sqlite3_finalize(st);
            throw EDatabaseError(msg);
        }
        sqlite3_finalize(st);
        resto = cauda;
    }
}

TResultSetPtr TSQLiteConexao::Consulta(const std::string& sql, const Valores& valores) {
    Compilado& c = prepara(sql);
    sqlite3_stmt* st = c.st;
    Reset r{st};
    liga(st, valores);
    // Names are checked after the first step: a statement that SQLite
    // recompiles because the schema changed is recompiled then, and may name
    // other columns than the ones kept from its last run.
    int rc = sqlite3_step(st);
    int n = sqlite3_column_count(st);
    // When the names match, the earlier TCampos is shared. Otherwise a new one is made, and result
    // sets already returned keep theirs.
    bool mesmos = c.campos && int(c.campos->nomes().size()) == n;
    for (int i = 0; mesmos && i < n; ++i) mesmos = c.campos->nomes()[size_t(i)] == sqlite3_column_name(st, i);
    if (!mesmos) {
        std::vector<std::string> campos;
        campos.reserve(size_t(n));
        for (int i = 0; i < n; ++i) campos.emplace_back(sqlite3_column_name(st, i));
        c.campos = std::make_shared<TCampos>(std::move(campos));
    }
    auto rs = std::make_shared<TResultSet>(c.campos);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
        Valores linha;
        linha.reserve(size_t(n));
        for (int i = 0; i < n; ++i) linha.push_back(leColuna(st, i));
        rs->AddRow(std::move(linha));
    }
    // A failure partway through throws, and the rows already read are lost.
    if (rc != SQLITE_DONE) falha(rc);
    return rs;
}
