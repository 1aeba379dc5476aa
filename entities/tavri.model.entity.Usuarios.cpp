/*
 * Queries, checks and writes cdusu000 users through the entity's dataset, renders the record as
 * JSON and hashes the stored password; ValidarSenha is the only method here that fills the record
 * from a row.
 */
#include "entities/tavri.model.entity.Usuarios.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include "common/Funcoes.h"
#include "entities/TEntityBase.h"
#include "entities/tavri.model.entity.factory.h"

TResultSetPtr TModelEntityUsuarios::Listar() {
    TFiltroSQL f;
    f.texto("UsuNom=?", FUsuCodNome).texto("UsuCod=?", FUsuCod).texto("UsuSen=?", FUsuSen);
    FDataSet->Sentenca("select * from cdusu000" + f.where() + " order by UsuNom")
        .Parametros(f.valores())
        .Open();
    return FDataSet->EndDataSet();
}

bool TModelEntityUsuarios::ValidarSenha(const std::string& digitada) {
    // The query filters on the enciphered password alone, not on a user code.
    FDataSet->Sentenca("select * from cdusu000 where UsuSen=?").Parametros({SenhaCifrada(digitada)}).Open();
    auto rs = FDataSet->EndDataSet();
    if (rs->Eof()) return false;
    FUsuCod = rs->FieldByName("UsuCod").AsString();
    FUsuCodNome = rs->FieldByName("UsuNom").AsString();
    FNivel = int(rs->FieldByName("UsuNiv").AsInteger());
    FUsuSen = rs->FieldByName("UsuSen").AsString();
    return true;
}

bool TModelEntityUsuarios::Salvar() {
    // FNivel goes in as given while the three texts are trimmed first.
    FDataSet->Sentenca("replace into cdusu000 ( UsuCod,UsuNom,UsuNiv,UsuSen) values ( ?,?,?,?)")
        .Parametros({TrimSQL(FUsuCod), TrimSQL(FUsuCodNome), FNivel, TrimSQL(FUsuSen)});
    return FDataSet->EndExecute();
}

std::string TModelEntityUsuarios::ToJSON() {
    nlohmann::ordered_json j;
    j["UsuCod"] = FUsuCod;
    j["UsuCodNome"] = FUsuCodNome;
    j["UsuSen"] = FUsuSen;
    j["UsuNivel"] = FNivel;
    return j.dump();
}

iModelEntityUsuarios& TModelEntityUsuarios::GetSenha(std::string& v) {
    // The digest is over the 7-bit text, as the back office computes it.
    std::string ascii;
    for (char c : FUsuSen) ascii += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // n receives the digest length, which bounds the hex loop below.
    EVP_Digest(ascii.data(), ascii.size(), md, &n, EVP_md5(), nullptr);
    static const char* hex = "0123456789ABCDEF";
    v.clear();
    for (unsigned i = 0; i < n; ++i) {
        // High nibble first: byte 0x3A gives '3' then 'A'.
        v += hex[md[i] >> 4];
        v += hex[md[i] & 15];
    }
    return *this;
}

std::shared_ptr<iModelEntityUsuarios> TModelEntityFactory::Usuarios(iModelDataSetPtr ds) {
    return std::make_shared<TModelEntityUsuarios>(std::move(ds));
}
