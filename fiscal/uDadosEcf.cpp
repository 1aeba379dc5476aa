#include "fiscal/uDadosEcf.h"

#include "common/FormatFloat.h"
#include "common/LibFuncs.h"
#include "store/SQLiteConexao.h"
#include "store/TTransacao.h"
#include "store/uDM.h"

TDadosEcf::TDadosEcf(std::function<std::shared_ptr<TSQLiteConexao>()> banco,
                     std::function<void(const std::string&)> registra)
    : banco_(std::move(banco)), registra_(std::move(registra)) {}
TDadosEcf::~TDadosEcf() = default;

std::string TDadosEcf::campoSis(const std::string& campo) {
    // The field name comes from the fixed list of callers below, never from outside.
    auto r = banco_()->Consulta("select " + campo + " from cdsis000");
    if (r->IsEmpty()) return {};
    return r->Field(0).AsString();
}

std::string TDadosEcf::SisPag(const std::string& especie) {
    const std::string coluna = ColunaSisPag(especie);
    return coluna.empty() ? std::string() : StrAllTrim(campoSis(coluna));
}

int TDadosEcf::SisTamPap() { return int(StrToInt64Def(campoSis("SisTamPap"), 0)); }
int TDadosEcf::SisCarCab() { return int(StrToInt64Def(campoSis("SisCarCab"), 0)); }
int TDadosEcf::SisDav() { return int(StrToInt64Def(campoSis("SisDav"), 0)); }
std::string TDadosEcf::SisDHA() { return campoSis("SisDHA"); }
int TDadosEcf::SisTrn() { return int(StrToInt64Def(campoSis("SisTrn"), 0)); }

int TDadosEcf::ProxSisDav() {
    const auto db = banco_();
    return ProximoDav(*db);
}

std::optional<TFilialEcf> TDadosEcf::Filial() {
    auto r = banco_()->Consulta("select * from cdfil000");
    if (r->IsEmpty()) return std::nullopt;
    auto s = [&](const char* c) { return r->HasField(c) ? r->FieldByName(c).AsString() : std::string(); };
    TFilialEcf f;
    f.FilCrt = s("FilCrt");
    f.FilAss = s("FilAss");
    f.FilCGC = s("FilCGC");
    f.FilIns = s("FilIns");
    f.FilInsMun = s("FilInsMun");
    return f;
}

TCli TDadosEcf::PegaDadosEmi() {
    TResultSetPtr r;
    try {
        r = banco_()->Consulta("select * from cdfil000");
    } catch (const std::exception& e) {
        // No branch table readable: no emitter, as with an empty table.
        registra_(std::string("filial (cdfil000) não lida: ") + e.what());
    }
    if (!r || r->IsEmpty()) {
        TCli c;
        c.cod = 0;
        return c;
    }
    return MontaDadosEmi(
        [&](const char* k) { return r->HasField(k) ? r->FieldByName(k).AsString() : std::string(); });
}

int TDadosEcf::TrnAberta(int caixa) {
    auto r = banco_()->Consulta("select CupTrn from cdcup000 where CupCai=?", {caixa});
    if (r->IsEmpty()) return 0;
    return int(r->Field(0).AsInteger());
}
