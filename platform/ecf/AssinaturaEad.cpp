#include "platform/ecf/AssinaturaEad.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/ecf/EcfDriver.h"
#include "platform/ecf/MemoriaFiscal.h"

namespace fs = std::filesystem;

namespace ecf {

namespace {

constexpr std::size_t kBloco = ChaveEad::kBits / 8;  // 128 bytes, 256 hexadecimal digits
constexpr unsigned char kTamanhoHash = 0x10;         // "A": the MD5's length, 16

struct Libera {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
    void operator()(BIGNUM* b) const { BN_free(b); }
    void operator()(std::FILE* f) const { std::fclose(f); }
    void operator()(char* s) const { OPENSSL_free(s); }
};
using Chave = std::unique_ptr<EVP_PKEY, Libera>;

std::string hex(const unsigned char* p, std::size_t n) {
    static const char* d = "0123456789ABCDEF";
    std::string r;
    r.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        r += d[p[i] >> 4];
        r += d[p[i] & 0x0F];
    }
    return r;
}

std::string bnHex(const EVP_PKEY* k, const char* nome) {
    BIGNUM* bn = nullptr;
    if (EVP_PKEY_get_bn_param(k, nome, &bn) != 1) throw EcfErro(std::string("chave EAD sem ") + nome);
    std::unique_ptr<BIGNUM, Libera> g(bn);
    std::unique_ptr<char, Libera> s(BN_bn2hex(bn));
    return s ? std::string(s.get()) : std::string();
}

// Opens a new file for writing with the given mode from the start (no window in which the
// umask's wider mode would show the private key to others).
std::unique_ptr<std::FILE, Libera> novo(const fs::path& caminho, mode_t modo) {
    std::error_code ec;
    fs::remove(caminho, ec);
    int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modo);
    if (fd < 0) throw EcfErro("não foi possível criar " + caminho.string());
    std::FILE* f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        throw EcfErro("não foi possível criar " + caminho.string());
    }
    return std::unique_ptr<std::FILE, Libera>(f);
}

void fecha(std::unique_ptr<std::FILE, Libera>& f, const fs::path& caminho) {
    std::FILE* p = f.release();
    const bool ok = std::fflush(p) == 0 && ::fsync(fileno(p)) == 0;
    if (std::fclose(p) != 0 || !ok) throw EcfErro("não foi possível gravar " + caminho.string());
}

Chave gera(const fs::path& pasta, const std::string& modelo) {
    Chave k(EVP_RSA_gen(ChaveEad::kBits));
    if (!k) throw EcfErro("não foi possível gerar a chave EAD");

    // Public parts first: a private key on disk always has its public key beside it.
    const fs::path pub = pasta / ChaveEad::kPublica;
    auto fp = novo(fs::path(pub.string() + ".tmp"), 0644);
    if (PEM_write_PUBKEY(fp.get(), k.get()) != 1) throw EcfErro("não foi possível gravar " + pub.string());
    fecha(fp, pub);
    fs::rename(pub.string() + ".tmp", pub);

    const std::string xml = "<?xml version=\"1.0\"?>\n<fabricante>\n<dll>\n<nome>\n" + modelo +
                            "\n</nome>\n<chave>\n<modulo>\n" + bnHex(k.get(), OSSL_PKEY_PARAM_RSA_N) +
                            "\n</modulo>\n<expoente_publico>\n" + bnHex(k.get(), OSSL_PKEY_PARAM_RSA_E) +
                            "\n</expoente_publico>\n</chave>\n<modelo>\n" + modelo +
                            "\n</modelo>\n</dll>\n</fabricante>\n";
    GravaArquivoAtomico((pasta / ChaveEad::kPublicaXml).string(), xml);

    const fs::path priv = pasta / ChaveEad::kPrivada;
    auto fk = novo(fs::path(priv.string() + ".tmp"), 0600);
    if (PEM_write_PrivateKey(fk.get(), k.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw EcfErro("não foi possível gravar " + priv.string());
    fecha(fk, priv);
    fs::rename(priv.string() + ".tmp", priv);
    return k;
}

Chave le(const fs::path& priv) {
    struct stat st {};
    if (::stat(priv.c_str(), &st) != 0) throw EcfErro("chave EAD ausente: " + priv.string());
    if ((st.st_mode & 077) != 0 || st.st_uid != ::geteuid())
        throw EcfErro("a chave EAD " + priv.string() + " pode ser lida por outros usuários; recusada");
    std::unique_ptr<std::FILE, Libera> f(std::fopen(priv.c_str(), "r"));
    if (!f) throw EcfErro("não foi possível ler " + priv.string());
    Chave k(PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr));
    if (!k || EVP_PKEY_get_base_id(k.get()) != EVP_PKEY_RSA || EVP_PKEY_get_bits(k.get()) != ChaveEad::kBits)
        throw EcfErro("chave EAD inválida: " + priv.string());
    return k;
}

}  // namespace

struct ChaveEad::Impl {
    Chave k;
};

ChaveEad::ChaveEad(Impl* p) : p_(p) {}
ChaveEad::ChaveEad(ChaveEad&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
ChaveEad& ChaveEad::operator=(ChaveEad&& o) noexcept {
    std::swap(p_, o.p_);
    return *this;
}
ChaveEad::~ChaveEad() { delete p_; }

ChaveEad ChaveEad::CarregaOuCria(const std::string& pasta, const std::string& modelo) {
    const fs::path dir(pasta);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw EcfErro("não foi possível criar " + pasta + ": " + ec.message());
    const fs::path priv = dir / kPrivada;
    Chave k = fs::exists(priv, ec) ? le(priv) : gera(dir, modelo);
    return ChaveEad(new Impl{std::move(k)});
}

std::string ChaveEad::Assina(const std::string& conteudo) const {
    unsigned char bloco[kBloco];
    // "C": the unused bytes are free; random ones keep equal files from giving equal blocks.
    if (RAND_bytes(bloco, sizeof bloco) != 1) throw EcfErro("sem bytes aleatórios para o EAD");
    bloco[0] = kTamanhoHash;
    unsigned int n = 0;
    if (EVP_Digest(conteudo.data(), conteudo.size(), bloco + 1, &n, EVP_md5(), nullptr) != 1 || n != 16)
        throw EcfErro("MD5 do arquivo falhou");

    std::unique_ptr<EVP_PKEY_CTX, Libera> ctx(EVP_PKEY_CTX_new(p_->k.get(), nullptr));
    unsigned char sig[kBloco];
    std::size_t tam = sizeof sig;
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1 ||
        EVP_PKEY_sign(ctx.get(), sig, &tam, bloco, sizeof bloco) != 1 || tam != kBloco)
        throw EcfErro("assinatura EAD falhou");
    return hex(sig, tam);
}

std::string ChaveEad::ComEad(const std::string& conteudo) const {
    return conteudo + "EAD" + Assina(conteudo) + "\r\n";
}

std::string ChaveEad::ModuloHex() const { return bnHex(p_->k.get(), OSSL_PKEY_PARAM_RSA_N); }
std::string ChaveEad::ExpoenteHex() const { return bnHex(p_->k.get(), OSSL_PKEY_PARAM_RSA_E); }

}  // namespace ecf
