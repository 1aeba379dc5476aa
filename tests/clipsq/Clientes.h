/*
 * Writes nine fixed customers into cdcli000 through the given connection, each with code, name,
 * trade name, address, district, CPF and limit. The search tests read these rows back and compare
 * their codes. Each call inserts every row with no check for codes already present.
 */
#pragma once
// The customers both customer-search tests run against, written into cdcli000
// of the current installation.
#include <string>

#include "store/uDM.h"

namespace ClientesTeste {

// A name of more than 40 characters (48).
inline const std::string kNomeLongo = "MAXIMILIANO DE ALBUQUERQUE CAVALCANTI FILHO NETO";

inline void Grava(TSQLiteConexao& db) {
    struct C {
        int cod;
        const char *nom, *fan, *end, *bai, *cpf;
        double lim;
    };
    // There is no code 7, and code 123 doubles as a numeric search term. Rows 4 and 5 carry the
    // apostrophe, percent and underscore that must match literally.
    const C clientes[] = {
        {1, "MARIA DA SILVA", "MERCADINHO BOM PRECO", "RUA DAS FLORES , 10", "CENTRO", "12345678909", 500},
        {2, "MARCOS PEREIRA", "AUTO PECAS MARCOS", "AV BRASIL , 200", "VILA NOVA", "98712345600", 1200.5},
        {3, "ANA MARIA SOUZA", "ANA MODAS", "RUA XV , 3", "CENTRO", "11122233344", 0},
        {4, "JOSE D'AVILA", "BAR 50% OFF", "RUA DO PORTO", "CAIS", "55566677788", 50},
        {5, "PEDRO_ALVES", "PADARIA MA", "RUA A , 1", "JARDIM", "00011122233", 10},
        {6, kNomeLongo.c_str(), "MAX", "RUA LONGA , 999", "ALTO", "22233344455", 75.25},
        {8, "BRUNO LEITE", "BAR 500 OFF", "RUA B", "BAIXO", "66677788899", 0},
        {9, "PEDRO ALVES", "PADARIA PA", "RUA C", "BAIXO", "77788899900", 0},
        {123, "CARLOS ROCHA", "MARCENARIA ROCHA", "RUA D , 5", "INDUSTRIAL", "44455566677", 300},
    };
    // Every value is bound as a parameter, so quotes and percent signs reach the table unchanged.
    for (const C& c : clientes)
        db.Executa(
            "insert into cdcli000 (CliCod,CliNom,CliFan,CliEnd,CliBai,CliCpf,CliLim) values (?,?,?,?,?,?,?)",
            {c.cod, c.nom, c.fan, c.end, c.bai, c.cpf, c.lim});
}

}  // namespace ClientesTeste
