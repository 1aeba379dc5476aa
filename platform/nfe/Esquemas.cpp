#include "platform/nfe/Esquemas.h"

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace nfe {

namespace {

// A compiled schema, kept for the life of the process and freed with it.
struct Esquema {
    Esquema() = default;
    Esquema(const Esquema&) = delete;
    Esquema& operator=(const Esquema&) = delete;
    ~Esquema() {
        if (schema) xmlSchemaFree(schema);
    }
    xmlSchemaPtr schema = nullptr;
    std::string erro;
};

void coleta(void* ctx, const xmlError* e) {
    auto* s = static_cast<std::string*>(ctx);
    if (!e || !e->message) return;
    if (std::count(s->begin(), s->end(), '\n') >= 5) return;
    std::string m = e->message;
    while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
    if (e->line > 0) m = "linha " + std::to_string(e->line) + ": " + m;
    *s += m + "\n";
}

void coletaV(void* ctx, xmlErrorPtr e) { coleta(ctx, e); }

std::mutex gMutex;
std::map<std::string, std::unique_ptr<Esquema>> gEsquemas;

const Esquema& carrega(const std::string& caminho) {
    std::lock_guard<std::mutex> l(gMutex);
    auto& e = gEsquemas[caminho];
    if (e) return *e;
    e = std::make_unique<Esquema>();
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(caminho.c_str());
    if (!pc) {
        e->erro = "esquema não encontrado: " + caminho;
        return *e;
    }
    xmlSchemaSetParserStructuredErrors(pc, coletaV, &e->erro);
    e->schema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!e->schema && e->erro.empty()) e->erro = "esquema ilegível: " + caminho;
    return *e;
}

}  // namespace

TResultadoValidacao ValidaContraEsquema(const std::string& xml, const std::string& pasta,
                                        const std::string& arquivo) {
    TResultadoValidacao r;
    const Esquema& e = carrega(pasta + arquivo);
    if (!e.schema) {
        r.mensagem = e.erro;
        return r;
    }
    std::string erros;
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "nota.xml", "UTF-8", XML_PARSE_NONET);
    if (!doc) {
        r.mensagem = "XML mal formado";
        return r;
    }
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(e.schema);
    xmlSchemaSetValidStructuredErrors(vc, coletaV, &erros);
    const int rc = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    r.ok = rc == 0;
    if (!r.ok) {
        while (!erros.empty() && erros.back() == '\n') erros.pop_back();
        r.mensagem = erros.empty() ? "documento não confere com o esquema" : erros;
    }
    return r;
}

}  // namespace nfe
