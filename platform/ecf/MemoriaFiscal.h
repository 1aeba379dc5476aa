#pragma once
// The virtual fiscal printer's fiscal memory: counters, grand total, tables, the open movement
// (the day's totals and documents), the open document and the Z reductions.
//
// Kept in one file (JSON) under the installation's dat/ folder, rewritten whole after every
// command by write-temp + fsync + rename, so a crash leaves either the old or the new memory,
// never a torn one. At each Z reduction the day's documents (the detail a real printer keeps on
// its detail tape) move to an archive file of their own beside the memory, so the memory file
// stays small: <memoria>.mfd/<yyyymmdd>-<CRZ>.json.
#include <map>
#include <string>
#include <vector>

#include "common/Currency.h"
#include "platform/ecf/EcfDriver.h"

namespace ecf {

// A sold line, or a non-fiscal line (Totalizador "CNF", Codigo the CNF index).
struct ItemMF {
    int Numero = 0;
    std::string Codigo, Descricao, Unidade;
    // Partial totaliser as the fiscal memory names it: "01T1800" (index, kind, rate), "F1"
    // (tax substitution), "I1" (exempt), "N1" (not levied); ISSQN "FS1", "IS1", "NS1".
    std::string Totalizador;
    double Quantidade = 0;
    Currency Unitario, Bruto, Desconto, Acrescimo;
    Currency Rateio;  // this line's share of the subtotal's discount (<0) or surcharge (>0)
    bool Cancelado = false;

    Currency Liquido() const { return Bruto - Desconto + Acrescimo; }
    bool Iss() const;
};

struct PagamentoMF {
    std::string Indice, Descricao, Observacao;
    Currency Valor;
    Currency Vinculado;  // amount already covered by linked vouchers
};

// Document kinds: "CF" fiscal coupon, "CFC" cancellation of a fiscal coupon, "CN" non-fiscal
// voucher, "NC" its cancellation, "CC" linked voucher, "RG" managerial report, "LX" X reading,
// "MF" fiscal memory reading, "RZ" Z reduction.
struct DocumentoMF {
    std::string Tipo;
    int COO = 0, CCF = 0, GNF = 0, CRG = 0, CDC = 0;
    std::string Inicio, Fim;  // "yyyymmddhhnnss"
    std::string CPF, Nome, Endereco, Operador;
    std::vector<ItemMF> Itens;
    std::vector<PagamentoMF> Pagamentos;
    bool Subtotalizado = false;
    Currency DescontoSub, AcrescimoSub, Troco;
    bool Cancelado = false;
    // CC: the coupon and payment form it belongs to; RG: the report's index; CFC/NC: the
    // document cancelled.
    int COORef = 0;
    std::string Indice;
    Currency Valor;

    Currency SomaItens() const;  // net of item discounts, cancelled lines left out
    Currency Total() const { return SomaItens() - DescontoSub + AcrescimoSub; }
    Currency Pago() const;
};

struct MovimentoMF {
    std::string Data;  // "yyyymmdd"; empty when no document since the last Z
    int COOInicial = 0;
    Currency VendaBruta;
    Currency CancelamentosICMS, CancelamentosISS, DescontosICMS, DescontosISS, AcrescimosICMS, AcrescimosISS;
    Currency CancelamentosNF, DescontosNF, AcrescimosNF;
    std::map<std::string, Currency> Parciais;    // by totaliser code ("01T1800", "F1", ...)
    std::map<std::string, Currency> Formas;      // by payment-form index
    std::map<std::string, Currency> NaoFiscais;  // by CNF index
    std::vector<DocumentoMF> Documentos;         // closed documents of the movement

    bool Vazio() const { return Data.empty(); }
    Currency VendaLiquida() const {
        return VendaBruta - CancelamentosICMS - CancelamentosISS - DescontosICMS - DescontosISS;
    }
};

struct ReducaoMF {
    int CRZ = 0, COO = 0, CRO = 0, COOInicial = 0, CCF = 0, GNF = 0, CRG = 0, CDC = 0, CFC = 0;
    std::string DataMovimento;  // "yyyymmdd"
    std::string DataHora;       // "yyyymmddhhnnss" of the reduction
    Currency GTInicial, GTFinal, VendaBruta;
    Currency CancelamentosICMS, CancelamentosISS, DescontosICMS, DescontosISS, AcrescimosICMS, AcrescimosISS;
    Currency CancelamentosNF, DescontosNF, AcrescimosNF;
    std::map<std::string, Currency> Parciais;
    std::map<std::string, Currency> Formas;
    std::map<std::string, Currency> NaoFiscais;
    int NumUsuario = 1;
    std::string Arquivo;  // archive of the day's documents, relative to the memory's folder

    Currency VendaLiquida() const {
        return VendaBruta - CancelamentosICMS - CancelamentosISS - DescontosICMS - DescontosISS;
    }
};

struct UsuarioMF {
    int Numero = 1;
    std::string CNPJ, IE, IM, RazaoSocial, NomeFantasia, Endereco;
    std::string DataHora;  // when this user was recorded
    int CRO = 0;
    Currency GT;  // grand total when recorded
};

struct MemoriaFiscal {
    int Versao = 1;
    std::string NumSerie, Marca, Modelo, Tipo = "ECF-IF", VersaoSB = "01.00.00", DataHoraSB;
    std::string MFAdicional = " ";
    int NumECF = -9999;
    UsuarioMF Usuario;
    std::vector<UsuarioMF> UsuariosAnteriores;
    int COO = 0, CRZ = 0, CRO = 0, CCF = 0, GNF = 0, CRG = 0, CDC = 0, CFC = 0;
    Currency GT;
    bool HorarioVerao = false;
    std::string BloqueadaAte;    // "yyyymmdd": the day closed by a Z reduction
    bool LeituraXFeita = false;  // for models that want an X reading first each day
    int CFCancelavel = 0;        // COO of the last coupon while it may still be cancelled
    std::string Operador;
    std::vector<FormaPagamento> Formas;
    std::vector<AliquotaECF> Aliquotas;
    std::vector<ComprovanteNaoFiscal> CNFs;
    std::vector<RelatorioGerencialECF> Relatorios;
    MovimentoMF Movimento;
    bool TemAberto = false;
    DocumentoMF Aberto;
    std::vector<ReducaoMF> Reducoes;
};

// Reads a memory file; throws EcfErro when it cannot be read or parsed.
MemoriaFiscal CarregaMemoria(const std::string& caminho);
// Writes atomically: temp file + fsync + rename + fsync of the folder.
void GravaMemoria(const std::string& caminho, const MemoriaFiscal& mf);

// The day's documents archived at a Z reduction.
std::vector<DocumentoMF> CarregaDocumentos(const std::string& caminho);
void GravaDocumentos(const std::string& caminho, const std::vector<DocumentoMF>& docs);

// Atomic replacement of a whole file.
void GravaArquivoAtomico(const std::string& caminho, const std::string& conteudo);

}  // namespace ecf
