#include "entities/TEntityBase.h"

#include <exception>

std::string TrimSQL(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

bool TControllerEntityBase::cacheCarga(int64_t kib) {
    try {
        auto c = FDataSet->Conexao();
        if (kib > 0) {
            if (!FCacheAntes) {
                auto r = c->Consulta("PRAGMA cache_size");
                if (r->IsEmpty()) return false;
                FCacheAntes = r->Field(0).AsInteger();
            }
            // Negative: a size in KiB rather than in pages.
            c->Executa("PRAGMA cache_size=" + std::to_string(-kib));
            return true;
        }
        if (!FCacheAntes) return true;
        c->Executa("PRAGMA cache_size=" + std::to_string(*FCacheAntes));
        FCacheAntes.reset();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TControllerEntityBase::suspendeIndices(const std::string& tabela) {
    try {
        auto c = FDataSet->Conexao();
        auto r = c->Consulta(
            "select m.name, m.sql from pragma_index_list(?) il join sqlite_master m on m.name = il.name "
            "where il.\"unique\" = 0 and m.type = 'index' and m.sql is not null",
            {Valor(tabela)});
        std::vector<std::pair<std::string, std::string>> indices;
        for (const auto& linha : r->Rows())
            indices.emplace_back(linha.at(0).AsString(), linha.at(1).AsString());
        for (const auto& [nome, sql] : indices) {
            std::string citado;
            for (char ch : nome) citado += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            c->Executa("drop index \"" + citado + "\"");
            FIndicesSuspensos.push_back(sql);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TControllerEntityBase::refazIndices() {
    try {
        auto c = FDataSet->Conexao();
        // The sort of a large index may use a helper thread; put back to none afterwards.
        if (!FIndicesSuspensos.empty()) c->Executa("PRAGMA threads=2");
        struct Volta {
            decltype(c) conexao;
            ~Volta() {
                try {
                    conexao->Executa("PRAGMA threads=0");
                } catch (...) {
                }
            }
        } volta{c};
        while (!FIndicesSuspensos.empty()) {
            c->Executa(FIndicesSuspensos.back());
            FIndicesSuspensos.pop_back();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
