#include "entities/tavri.model.entity.AtualizaDB.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "common/ports/IOperador.h"
#include "store/EDatabaseError.h"
#include "store/SQLiteConexao.h"
#include "store/TTransacao.h"

namespace {
std::string quoted(const std::string& s) {
    std::string r = "'";
    for (char c : s) {
        r += c;
        if (c == '\'') r += '\'';
    }
    return r + "'";
}
}  // namespace

iModelEntityAtualizaDB& TModelEntityAtualizaDB::Info() {
    FDataSetDat->Sentenca("select SisVrsDat,SisVrsIte from cdsis000").Open();
    auto rs = FDataSetDat->EndDataSet();
    if (!rs->IsEmpty()) {
        rs->First();
        FVersaoIte = rs->FieldByName("SisVrsIte").AsString();
        FVersaoDat = rs->FieldByName("SisVrsDat").AsString();
    }
    return *this;
}

bool TModelEntityAtualizaDB::colunaExiste(iModelDataSet& alvo, const std::string& sql) {
    static const std::regex re(R"(^\s*alter\s+table\s+\[?(\w+)\]?\s+add\s+(?:column\s+)?\[?(\w+)\]?)",
                               std::regex::icase);
    std::smatch m;
    if (!std::regex_search(sql, m, re)) return false;
    auto rs = alvo.Conexao()->Consulta("select 1 from pragma_table_info(?) where lower(name)=lower(?)",
                                       {m[1].str(), m[2].str()});
    return !rs->IsEmpty();
}

// Each step runs in one transaction: a step that fails leaves nothing half
// applied, so the next start can run it again from the top. Every statement is
// still attempted, so one run reports every failing statement of the step.
bool TModelEntityAtualizaDB::roda(iModelDataSet& alvo, const char* gravaAntesDoCommit) {
    FErro.clear();
    bool falhou = false;
    TTransacao t(*alvo.Conexao());  // store/TTransacao.h: rolled back unless confirmed
    std::string acumulado;
    if (FSentenca) {
        for (const auto& linha : *FSentenca) {
            acumulado += " " + linha;
            if (acumulado.find(';') == std::string::npos) continue;
            acumulado.pop_back();
            try {
                if (!(FPula && colunaExiste(alvo, acumulado))) {
                    alvo.Sentenca(acumulado);
                    if (!alvo.EndExecute()) falhou = true;
                }
            } catch (const std::exception& e) {
                falhou = true;
                if (FErro.empty()) FErro = e.what();
            }
            acumulado.clear();
            Operador().ProcessMessages();
        }
    }
    if (falhou) return false;
    // The version of the transaction database is recorded in the same transaction.
    if (gravaAntesDoCommit) gravaVersao(gravaAntesDoCommit);
    // A commit that fails raises: the step is not taken for applied.
    t.Confirma();
    return true;
}

void TModelEntityAtualizaDB::gravaVersao(const char* coluna) {
    FDataSetDat->Sentenca(std::string("update cdsis000 set ") + coluna + "=" + quoted(FVersao)).EndExecute();
}

int TModelEntityAtualizaDB::AtualizarDat() { return roda(*FDataSetDat, "SisVrsDat") ? 0 : -1; }

int TModelEntityAtualizaDB::AtualizarIte() {
    // Two files cannot share a transaction: the item step commits first and its
    // version is recorded right after, on the transaction database.
    if (!roda(*FDataSetIte, nullptr)) return -1;
    gravaVersao("SisVrsIte");
    return 0;
}
