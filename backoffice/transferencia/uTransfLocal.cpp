#include "backoffice/transferencia/uTransfLocal.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <tuple>
#include <variant>

#include "store/SQLiteConexao.h"
#include "store/TTransacao.h"

namespace Transf {

namespace {

using nlohmann::json;

// Where each set lives and how its rows are keyed and flagged.
struct TTabela {
    TConjunto conjunto;
    const char* nome;
    const char* pdv;
    const char* dha;
    const char* trn;
    const char* ordem;               // order of the rows within a transaction
    std::vector<const char*> flags;  // transfer flags: never sent, set on the answer (none: the
                                     // rows go with their transaction's header)
    const char* filial;              // the branch as the record carries it
};

const TTabela& Tabela(TConjunto c) {
    static const TTabela t[kConjuntos] = {
        {TConjunto::Cabecalhos, "cdcup00c", "PagPdv", "PagDHA", "PagTrn", "rowid", {"PagTrf"}, "PagFil"},
        {TConjunto::Itens, "cdcup00d", "CupPdv", "CupDHA", "CupTrn", "CupSeq,rowid", {"CupTrf"}, "CupFil"},
        {TConjunto::Pagamentos,
         "cdpag000",
         "PagPdv",
         "PagDHA",
         "PagTrn",
         "PagSeq,rowid",
         {"PagTrf"},
         "PagFil"},
        {TConjunto::Documentos,
         "cdcup00x",
         "CupPdv",
         "CupDHA",
         "CupTrn",
         "rowid",
         {"CupTrf", "CupTrfInt"},
         "CupFil"},
        {TConjunto::Cancelamentos,
         "cdcup00xc",
         "CupPdv",
         "CupDHA",
         "CupTrn",
         "rowid",
         {"CupTrf", "CupTrfInt"},
         "CupFil"},
        // One terminal's card transactions: the table has no terminal column (TefPdv is added).
        {TConjunto::Cartoes, "cdtef000", nullptr, "TefDHA", "TefTrn", "TefSeq,rowid", {}, "TefFil"},
        {TConjunto::Comandas, "tmcom000", "ComPdv", "CupDHA", "CupTrn", "ComCom,rowid", {}, "ComFil"},
    };
    return t[int(c)];
}

// The flag letters that mean "to send".
constexpr const char* kPendente = "in ('N','O')";

std::string CondicaoPendente(const TTabela& t) {
    std::string s;
    for (const char* f : t.flags) s += std::string(s.empty() ? "" : " or ") + f + " " + kPendente;
    return "(" + s + ")";
}

bool EhFlag(const TTabela& t, const std::string& coluna) {
    for (const char* f : t.flags)
        if (coluna.size() == std::char_traits<char>::length(f) &&
            std::equal(coluna.begin(), coluna.end(), f, [](char a, char b) {
                return std::tolower((unsigned char)a) == std::tolower((unsigned char)b);
            }))
            return true;
    return false;
}

json ValorJson(const Valor& v) {
    const auto& d = v.dado();
    if (auto i = std::get_if<int64_t>(&d)) return *i;
    if (auto f = std::get_if<double>(&d)) return *f;
    if (auto s = std::get_if<std::string>(&d)) return *s;
    if (auto b = std::get_if<Blob>(&d)) return b->bytes;  // the fiscal XML, stored as text
    return nullptr;
}

// The current row of `rs` (its first column the rowid) as sent: every column but the flags.
TRegistro Registro(TConjunto c, const TTabela& t, const TResultSet& rs, bool pendente) {
    TRegistro r{c, rs.Field(0).AsInteger(), json::object(), pendente, {}, {}};
    for (int i = 1; i < rs.FieldCount(); ++i) {
        const std::string& nome = rs.FieldName(i);
        if (EhFlag(t, nome)) continue;
        r.dados[nome] = ValorJson(rs.Field(i));
        r.colunas.push_back(nome);
        r.valores.push_back(rs.Field(i));
    }
    return r;
}

bool Pendente(const TTabela& t, const TResultSet& rs) {
    for (const char* f : t.flags) {
        const int i = rs.FieldIndex(f);
        if (i < 0) continue;
        const std::string v = rs.Field(i).AsString();
        if (v == "N" || v == "O") return true;
    }
    return false;
}

// A transaction still being rung up: its rows still change.
bool Aberta(const TResultSet& cab) {
    if (cab.FieldByName("PagDev").AsString() != "-") return false;
    // A receipt on account keeps "-": it is done once its total is written.
    return !(cab.FieldByName("PagTip").AsString() == "R" && cab.FieldByName("PagTot").AsFloat() != 0);
}

// A read transaction for as long as the object lives: every row of one transaction comes
// from the same moment. Readers never hold the till up (write-ahead journal).
class TLeitura {
  public:
    explicit TLeitura(TSQLiteConexao& db) : FDb(db) { FDb.Executa("begin"); }
    ~TLeitura() {
        try {
            FDb.Executa("commit");
        } catch (const std::exception&) {
            // Nothing was written; the connection ends the transaction when it closes.
        }
    }
    TLeitura(const TLeitura&) = delete;
    TLeitura& operator=(const TLeitura&) = delete;

  private:
    TSQLiteConexao& FDb;
};

}  // namespace

const char* NomeConjunto(TConjunto c) {
    switch (c) {
        case TConjunto::Cabecalhos:
            return "Cabecalhos";
        case TConjunto::Itens:
            return "Itens";
        case TConjunto::Pagamentos:
            return "Pagamentos";
        case TConjunto::Documentos:
            return "Documentos";
        case TConjunto::Cancelamentos:
            return "Cancelamentos";
        case TConjunto::Cartoes:
            return "Cartoes";
        case TConjunto::Comandas:
            return "Comandas";
    }
    return "";
}

bool TUnidade::operator<(const TUnidade& o) const {
    return std::tie(dha, trn, pdv) < std::tie(o.dha, o.trn, o.pdv);
}

std::vector<TChaveUnidade> TMovimentoLocal::Pendentes() {
    std::string sql;
    for (int c = 0; c < kConjuntos; ++c) {
        const TTabela& t = Tabela(TConjunto(c));
        if (t.flags.empty()) continue;
        if (!sql.empty()) sql += " union ";
        sql += std::string("select ") + t.pdv + "," + t.dha + "," + t.trn + " from " + t.nome + " where " +
               CondicaoPendente(t);
    }
    // Sessions in the order they were opened, transactions in the order they were numbered:
    // the opening (transaction 0) first, the closing (999999) last.
    sql += " order by 2,3,1";
    std::vector<TChaveUnidade> v;
    auto rs = FDb.Consulta(sql);
    for (rs->First(); !rs->Eof(); rs->Next())
        v.push_back({int(rs->Field(0).AsInteger()), rs->Field(1).AsString(), rs->Field(2).AsInteger()});
    return v;
}

TUnidade TMovimentoLocal::Le(const TChaveUnidade& k, bool& aberta) {
    TUnidade u{k.pdv, k.dha, k.trn, {}};
    aberta = false;
    TLeitura leitura(FDb);
    const Valores chave{k.dha, k.trn, k.pdv};
    auto consulta = [&](const TTabela& t, const std::string& filtro) {
        return FDb.Consulta(std::string("select rowid,* from ") + t.nome + " where " + t.dha + "=? and " +
                                t.trn + "=? and " + t.pdv + "=?" + filtro + " order by " + t.ordem,
                            chave);
    };

    const TTabela& tc = Tabela(TConjunto::Cabecalhos);
    auto cab = consulta(tc, "");
    bool cabPendente = false;
    if (!cab->IsEmpty()) {
        if (Aberta(*cab)) {
            aberta = true;
            return u;
        }
        cabPendente = Pendente(tc, *cab);
        u.registros.push_back(Registro(TConjunto::Cabecalhos, tc, *cab, cabPendente));
    }
    size_t linhas = 0;
    for (TConjunto c : {TConjunto::Itens, TConjunto::Documentos, TConjunto::Cancelamentos}) {
        const TTabela& t = Tabela(c);
        auto rs = consulta(t, " and " + CondicaoPendente(t));
        for (rs->First(); !rs->Eof(); rs->Next()) {
            u.registros.push_back(Registro(c, t, *rs, true));
            ++linhas;
        }
    }
    // Payments are told apart by their sequence; rows that share one (the discount rows
    // carry 0) by their order among those: PagOrd.
    const TTabela& tp = Tabela(TConjunto::Pagamentos);
    auto pags = consulta(tp, "");
    std::map<int64_t, int64_t> porSeq;
    for (pags->First(); !pags->Eof(); pags->Next()) {
        const int64_t ord = ++porSeq[pags->FieldByName("PagSeq").AsInteger()];
        if (!Pendente(tp, *pags)) continue;
        TRegistro r = Registro(TConjunto::Pagamentos, tp, *pags, true);
        r.dados["PagOrd"] = ord;
        u.registros.push_back(std::move(r));
        ++linhas;
    }
    if (linhas == 0 && !cabPendente) u.registros.clear();
    // The card transactions and comandas of a transaction go with its header, as they stand.
    if (!u.registros.empty() && u.registros.front().conjunto == TConjunto::Cabecalhos) {
        const TTabela& tt = Tabela(TConjunto::Cartoes);
        auto tef = FDb.Consulta(std::string("select rowid,* from ") + tt.nome + " where " + tt.dha +
                                    "=? and " + tt.trn + "=? order by " + tt.ordem,
                                {k.dha, k.trn});
        for (tef->First(); !tef->Eof(); tef->Next()) {
            TRegistro r = Registro(TConjunto::Cartoes, tt, *tef, false);
            r.dados["TefPdv"] = k.pdv;
            u.registros.push_back(std::move(r));
        }
        const TTabela& tm = Tabela(TConjunto::Comandas);
        auto com = consulta(tm, "");
        for (com->First(); !com->Eof(); com->Next())
            u.registros.push_back(Registro(TConjunto::Comandas, tm, *com, false));
    }
    for (TRegistro& r : u.registros) r.dados[Tabela(r.conjunto).filial] = FFilial;
    // Header, items, payments, documents, cancellations: the order of the sets.
    std::stable_sort(u.registros.begin(), u.registros.end(), [](const TRegistro& a, const TRegistro& b) {
        return int(a.conjunto) < int(b.conjunto);
    });
    return u;
}

int TMovimentoLocal::Marca(const std::vector<std::pair<const TRegistro*, TSituacao>>& respostas) {
    // Each flag is set by one statement that also finds the row as it was sent: column by
    // column, compared by SQLite under the write lock. The statements are made before the
    // lock is taken, and the lock is held for a few of them at a time: the till waits for
    // at most that many updates. Rows flagged before a crash stay flagged; the others go
    // again and the back office answers "already have it".
    struct TMarca {
        std::string sql;
        Valores v;
    };
    std::vector<TMarca> marcas;
    for (const auto& [r, sit] : respostas) {
        if (!r->pendente) continue;
        const TTabela& tab = Tabela(r->conjunto);
        const std::string letra = sit == TSituacao::Recusado ? "R" : "S";
        TMarca m{std::string("update ") + tab.nome + " set ", {}};
        for (size_t i = 0; i < tab.flags.size(); ++i) {
            m.sql += std::string(i ? "," : "") + tab.flags[i] + "=?";
            m.v.push_back(letra);
        }
        m.sql += " where rowid=?";
        m.v.push_back(r->rowid);
        // Column names come from the table itself (select *), never from outside.
        for (size_t i = 0; i < r->colunas.size(); ++i) {
            m.sql += " and \"" + r->colunas[i] + "\" is ?";
            m.v.push_back(r->valores[i]);
        }
        marcas.push_back(std::move(m));
    }
    int marcados = 0;
    for (size_t i = 0; i < marcas.size(); i += kMarcasPorTransacao) {
        const auto inicio = std::chrono::steady_clock::now();
        TTransacao t(FDb);
        // From here to the commit the till cannot write.
        const auto trava = std::chrono::steady_clock::now();
        for (size_t k = i; k < std::min(marcas.size(), i + kMarcasPorTransacao); ++k) {
            FDb.Executa(marcas[k].sql, marcas[k].v);
            // A row changed by the till since it was read keeps its flag: it goes again as it is now.
            marcados += FDb.Alteradas();
        }
        t.Confirma();
        const auto fim = std::chrono::steady_clock::now();
        FTravas.push_back(std::chrono::duration<double, std::milli>(fim - trava).count());
        FEsperaMaxMs =
            std::max(FEsperaMaxMs, std::chrono::duration<double, std::milli>(trava - inicio).count());
    }
    return marcados;
}

double TMovimentoLocal::TravaMs(double q) const {
    if (FTravas.empty()) return 0;
    std::vector<double> v = FTravas;
    const size_t i = std::min(v.size() - 1, size_t(q * double(v.size())));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(i), v.end());
    return v[i];
}

int TMovimentoLocal::DeLado() {
    int n = 0;
    for (int c = 0; c < kConjuntos; ++c) {
        const TTabela& t = Tabela(TConjunto(c));
        if (t.flags.empty()) continue;
        std::string cond;
        for (const char* f : t.flags) cond += std::string(cond.empty() ? "" : " or ") + f + "='R'";
        n += int(FDb.Consulta(std::string("select count(*) from ") + t.nome + " where " + cond)
                     ->Field(0)
                     .AsInteger());
    }
    return n;
}

int TMovimentoLocal::Reenvia() {
    int n = 0;
    TTransacao tr(FDb);
    for (int c = 0; c < kConjuntos; ++c) {
        const TTabela& t = Tabela(TConjunto(c));
        if (t.flags.empty()) continue;
        std::string set, cond;
        for (const char* f : t.flags) {
            set += std::string(set.empty() ? "" : ",") + f + "=case when " + f + "='R' then 'N' else " + f +
                   " end";
            cond += std::string(cond.empty() ? "" : " or ") + f + "='R'";
        }
        FDb.Executa(std::string("update ") + t.nome + " set " + set + " where " + cond);
        n += FDb.Alteradas();
    }
    tr.Confirma();
    return n;
}

}  // namespace Transf
