#include "fiscal/uDadosEcf.h"

#include "common/FormatFloat.h"
#include "common/LibFuncs.h"
#include "common/Paths.h"
#include "store/SQLiteConexao.h"
#include "store/uDM.h"

TDadosEcf::TDadosEcf(std::string caminho) : caminho_(std::move(caminho)) {}
TDadosEcf::~TDadosEcf() = default;

TSQLiteConexao& TDadosEcf::con() {
    if (!con_) con_ = std::make_unique<TSQLiteConexao>(caminho_.empty() ? Caminhos::TavriDat() : caminho_);
    return *con_;
}

std::string TDadosEcf::campoSis(const std::string& campo) {
    // The field name comes from the fixed list of callers below, never from outside.
    auto r = con().Consulta("select " + campo + " from cdsis000");
    if (r->IsEmpty()) return {};
    return r->Field(0).AsString();
}

std::string TDadosEcf::SisPag(const std::string& especie) {
    if (DMCriado()) {
        DM().AtualizaSis();
        return StrAllTrim(DM().SisPag(especie));
    }
    static const char* const kEspecies[] = {"DIN", "CHQ", "DEB", "CRE", "COR",
                                            "CRD", "TKT", "PRM", "BOL", "CRT"};
    for (const char* e : kEspecies) {
        if (especie != e) continue;
        std::string campo = std::string("SisPag") + e[0] + char(e[1] + 32) + char(e[2] + 32);
        return StrAllTrim(campoSis(campo));
    }
    return {};
}

int TDadosEcf::SisTamPap() {
    if (DMCriado()) return DM().SisTamPap();
    return int(StrToInt64Def(campoSis("SisTamPap"), 0));
}

int TDadosEcf::SisCarCab() {
    if (DMCriado()) return DM().SisCarCab();
    return int(StrToInt64Def(campoSis("SisCarCab"), 0));
}

int TDadosEcf::SisDav() {
    if (DMCriado()) return DM().SisDav();
    return int(StrToInt64Def(campoSis("SisDav"), 0));
}

int TDadosEcf::ProxSisDav() {
    if (DMCriado()) return DM().ProxSisDav();
    con().Executa("update cdsis000 set SisDav=SisDav+1");
    return SisDav();
}

std::optional<TFilialEcf> TDadosEcf::Filial() {
    auto r = con().Consulta("select * from cdfil000");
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
    if (DMCriado()) return DM().PegaDadosEmi();
    auto r = con().Consulta("select * from cdfil000");
    if (r->IsEmpty()) return TCli{};
    return MontaDadosEmi(
        [&](const char* k) { return r->HasField(k) ? r->FieldByName(k).AsString() : std::string(); });
}

int TDadosEcf::TrnAberta(int caixa) {
    auto r = con().Consulta("select CupTrn from cdcup000 where CupCai=?", {caixa});
    if (r->IsEmpty()) return 0;
    return int(r->Field(0).AsInteger());
}
