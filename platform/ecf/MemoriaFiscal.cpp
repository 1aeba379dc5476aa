/*
 * Serialises the fiscal memory and its archived documents to JSON and back, and replaces files on
 * disk so each write lands whole. Loading reads the whole file with leArquivo, parses it and
 * rejects floating numbers outside the int range in LeJson, then converts it with the nlohmann
 * mappings declared here. Any JSON failure is rethrown as EcfErro naming the path. Saving dumps
 * with one-space indentation and passes the text to GravaArquivoAtomico. That function writes a
 * temporary file, fsyncs it, renames it over the target and then fsyncs the folder.
 */
#include "platform/ecf/MemoriaFiscal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

// Money is kept as its raw count of ten-thousandths: exact, and the same on every reload.
namespace nlohmann {
template <>
struct adl_serializer<Currency> {
    static void to_json(json& j, const Currency& c) { j = c.Raw(); }
    static void from_json(const json& j, Currency& c) { c = Currency::FromRaw(j.get<int64_t>()); }
};
}  // namespace nlohmann

// The WITH_DEFAULT variants let a key be missing from the file: the field then keeps the value of
// a default-constructed object, so a file written before a field existed still loads.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FormaPagamento, Indice, Descricao, PermiteVinculado, Total)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AliquotaECF, Indice, Tipo, Aliquota, Total)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ComprovanteNaoFiscal, Indice, Descricao, PermiteVinculado,
                                                Total)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RelatorioGerencialECF, Indice, Descricao, Contador)

namespace ecf {

// True only when the code has at least three characters and the third is 'S'; shorter codes,
// including empty ones, count as not ISS.
bool ItemMF::Iss() const { return Totalizador.size() >= 3 && Totalizador[2] == 'S'; }

// Adds each line's Liquido (gross minus discount plus surcharge), skipping cancelled lines. For
// example, lines of 10.00 with 1.00 off and a cancelled 5.00 give 9.00; the subtotal discount and
// surcharge are applied only by Total.
Currency DocumentoMF::SomaItens() const {
    Currency s;
    for (const auto& i : Itens)
        if (!i.Cancelado) s += i.Liquido();
    return s;
}

// Adds every payment's Valor as entered, with no payment left out; Troco is not subtracted, so
// Pago can exceed Total by the change.
Currency DocumentoMF::Pago() const {
    Currency s;
    for (const auto& p : Pagamentos) s += p.Valor;
    return s;
}

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ItemMF, Numero, Codigo, Descricao, Unidade, Totalizador,
                                                Quantidade, Unitario, Bruto, Desconto, Acrescimo, Rateio,
                                                Cancelado)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PagamentoMF, Indice, Descricao, Observacao, Valor, Vinculado)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(DocumentoMF, Tipo, COO, CCF, GNF, CRG, CDC, Inicio, Fim, CPF,
                                                Nome, Endereco, Operador, Itens, Pagamentos, Subtotalizado,
                                                DescontoSub, AcrescimoSub, Troco, Cancelado, COORef, Indice,
                                                Valor)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MovimentoMF, Data, COOInicial, VendaBruta, CancelamentosICMS,
                                                CancelamentosISS, DescontosICMS, DescontosISS, AcrescimosICMS,
                                                AcrescimosISS, CancelamentosNF, DescontosNF, AcrescimosNF,
                                                Parciais, Formas, NaoFiscais, Documentos)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ReducaoMF, CRZ, COO, CRO, COOInicial, CCF, GNF, CRG, CDC, CFC,
                                                DataMovimento, DataHora, GTInicial, GTFinal, VendaBruta,
                                                CancelamentosICMS, CancelamentosISS, DescontosICMS,
                                                DescontosISS, AcrescimosICMS, AcrescimosISS, CancelamentosNF,
                                                DescontosNF, AcrescimosNF, Parciais, Formas, NaoFiscais,
                                                NumUsuario, Arquivo)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(UsuarioMF, Numero, CNPJ, IE, IM, RazaoSocial, NomeFantasia,
                                                Endereco, DataHora, CRO, GT)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MemoriaFiscal, Versao, NumSerie, Marca, Modelo, Tipo,
                                                VersaoSB, DataHoraSB, MFAdicional, NumECF, Usuario,
                                                UsuariosAnteriores, COO, CRZ, CRO, CCF, GNF, CRG, CDC, CFC,
                                                GT, HorarioVerao, BloqueadaAte, LeituraXFeita, CFCancelavel,
                                                Operador, Formas, Aliquotas, CNFs, Relatorios, Movimento,
                                                TemAberto, Aberto, Reducoes)

namespace {
// Reads the file in binary mode, so bytes reach the parser unchanged. A missing or unreadable file
// throws EcfErro here; an empty one returns "" and then fails in the parser.
std::string leArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw EcfErro("Não foi possível ler a memória fiscal " + caminho);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// write may accept fewer bytes than asked, so the loop advances past what was written until
// nothing is left. EINTR retries the same call; any other error throws with the system's message.
void escreveTudo(int fd, const std::string& conteudo, const std::string& caminho) {
    const char* p = conteudo.data();
    size_t falta = conteudo.size();
    while (falta > 0) {
        ssize_t w = ::write(fd, p, falta);
        if (w < 0) {
            if (errno == EINTR) continue;
            throw EcfErro("Erro gravando " + caminho + ": " + std::strerror(errno));
        }
        p += w;
        falta -= size_t(w);
    }
}
}  // namespace

void GravaArquivoAtomico(const std::string& caminho, const std::string& conteudo) {
    namespace fs = std::filesystem;
    fs::path destino(caminho);
    fs::path pasta = destino.parent_path();
    // A bare file name has an empty parent, and the folder is still needed below to sync its
    // entry, so it becomes ".".
    if (pasta.empty()) pasta = ".";
    std::error_code ec;
    // Errors are ignored here: if the folder cannot be made, the open of the temporary file fails
    // and reports it.
    fs::create_directories(pasta, ec);
    // The process id keeps two processes writing the same memory from sharing one temporary file.
    // O_TRUNC empties any temporary left behind by an earlier crash of the same pid.
    std::string tmp = caminho + ".tmp." + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw EcfErro("Não foi possível criar " + tmp + ": " + std::strerror(errno));
    // On a write or fsync failure, the descriptor is closed and the partial temporary removed
    // before rethrowing, so the target is untouched.
    try {
        escreveTudo(fd, conteudo, tmp);
        // The data must be on the disk before the rename makes it the memory.
        if (::fsync(fd) != 0) throw EcfErro("Erro gravando " + tmp + ": " + std::strerror(errno));
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    ::close(fd);
    // The temporary sits in the target's folder, so the rename stays within one filesystem and
    // replaces the target in a single step.
    if (::rename(tmp.c_str(), caminho.c_str()) != 0) {
        int e = errno;
        ::unlink(tmp.c_str());
        throw EcfErro("Não foi possível gravar " + caminho + ": " + std::strerror(e));
    }
    // And the rename itself must survive a power cut: sync the folder's entry.
    int dfd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened, or an fsync on it that fails, does not fail the write: the
    // data is already in place.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

namespace {
// The file holds whole numbers as integers and only small fractions (quantities, rates) as
// floating numbers. A floating number beyond the range of an int would be converted into an
// integer field with undefined behaviour, so such a file is unreadable. Walked without
// recursion: a damaged file may nest deeply.
bool NumerosNoIntervalo(const nlohmann::json& raiz) {
    // An explicit stack of pointers into the parsed tree; the order of visiting does not matter,
    // since one bad number rejects the whole file.
    std::vector<const nlohmann::json*> pendentes{&raiz};
    while (!pendentes.empty()) {
        const nlohmann::json* j = pendentes.back();
        pendentes.pop_back();
        if (j->is_number_float()) {
            const double v = j->get<double>();
            // The interval is open: 3e9 and -2147483648.0 are rejected, while 2147483647.5 passes
            // because it truncates to a valid int.
            if (!(v > -2147483648.0 && v < 2147483648.0)) return false;
        } else if (j->is_structured()) {
            for (const auto& filho : *j) pendentes.push_back(&filho);
        }
    }
    return true;
}

nlohmann::json LeJson(const std::string& texto) {
    nlohmann::json j = nlohmann::json::parse(texto);
    if (!NumerosNoIntervalo(j))
        throw nlohmann::json::other_error::create(599, "número fora do intervalo", nullptr);
    return j;
}
}  // namespace

// An EcfErro from leArquivo passes through as is; only JSON errors are wrapped with the memory's
// path.
MemoriaFiscal CarregaMemoria(const std::string& caminho) {
    std::string texto = leArquivo(caminho);
    try {
        return LeJson(texto).get<MemoriaFiscal>();
    } catch (const nlohmann::json::exception& e) {
        throw EcfErro("Memória fiscal ilegível " + caminho + ": " + e.what());
    }
}

void GravaMemoria(const std::string& caminho, const MemoriaFiscal& mf) {
    GravaArquivoAtomico(caminho, nlohmann::json(mf).dump(1));
}

// Same path as CarregaMemoria for a Z reduction's archive, whose top level must be an array of
// documents.
std::vector<DocumentoMF> CarregaDocumentos(const std::string& caminho) {
    std::string texto = leArquivo(caminho);
    try {
        return LeJson(texto).get<std::vector<DocumentoMF>>();
    } catch (const nlohmann::json::exception& e) {
        throw EcfErro("Fita-detalhe ilegível " + caminho + ": " + e.what());
    }
}

void GravaDocumentos(const std::string& caminho, const std::vector<DocumentoMF>& docs) {
    GravaArquivoAtomico(caminho, nlohmann::json(docs).dump(1));
}

}  // namespace ecf
