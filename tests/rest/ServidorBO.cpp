#include "ServidorBO.h"

#include <curl/curl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

std::string ServidorBO::DirFonte() { return ZORBAL_SOURCE_DIR; }
std::string ServidorBO::DirDados() { return DirFonte() + "/tools/backoffice-server/data"; }

void ServidorBO::Inicia(const std::vector<std::string>& extra, const std::string& pasta) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> args = {"/usr/bin/python3", DirFonte() + "/tools/backoffice-server/server.py",
                                     "--host",           "127.0.0.1",
                                     "--port",           "0",
                                     "--control",        "--quiet",
                                     "--data",           pasta.empty() ? DirDados() : pasta};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string linha;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') linha += c;
    close(fds[0]);
    if (linha.rfind("PORTA ", 0) != 0) {
        Para();
        throw std::runtime_error("o servidor de retaguarda não iniciou: " + linha);
    }
    porta_ = std::atoi(linha.c_str() + 6);
}

void ServidorBO::Para() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int st = 0;
        waitpid(pid_, &st, 0);
        pid_ = -1;
    }
}

void ServidorBO::Mata() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int st = 0;
        waitpid(pid_, &st, 0);
        pid_ = -1;
    }
}

namespace {
size_t Junta(char* p, size_t, size_t n, void* ud) {
    static_cast<std::string*>(ud)->append(p, n);
    return n;
}
std::string Pede(int porta, const std::string* corpo) {
    CURL* h = curl_easy_init();
    std::string url = "http://127.0.0.1:" + std::to_string(porta) + "/__control", resp;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Junta);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resp);
    if (corpo) curl_easy_setopt(h, CURLOPT_POSTFIELDS, corpo->c_str());
    CURLcode r = curl_easy_perform(h);
    curl_easy_cleanup(h);
    if (r != CURLE_OK)
        throw std::runtime_error("controle do servidor: " + std::string(curl_easy_strerror(r)));
    return resp;
}
}  // namespace

nlohmann::json ServidorBO::Estado() const { return nlohmann::json::parse(Pede(porta_, nullptr)); }

void ServidorBO::Controle(const nlohmann::json& pedido) const {
    std::string corpo = pedido.dump();
    Pede(porta_, &corpo);
}

PastaTemp::PastaTemp() {
    char modelo[] = "/tmp/zrb-rest-XXXXXX";
    if (!mkdtemp(modelo)) throw std::runtime_error("mkdtemp");
    dir_ = modelo;
}

PastaTemp::~PastaTemp() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}
