#include "frontend/common/uRecurso.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMutex>
#include <QResource>
#include <QSet>

#include "common/Paths.h"

namespace {

const QSet<QString>& nomes(const char* bundle, bool png) {
    static const QSet<QString> pdvJpg{"ZORBLG01", "ANTIALCO", "BLOQCAIXA"};
    static const QSet<QString> zorbalJpg{"IMG_MOLDURA", "rd_bt_hor", "rd_batida",
                                         "rd_Logo",     "Rd_Mens",   "IMG_MLDOVAL"};
    static const QSet<QString> zevezurPng{"IMG_FOTOCAO"};
    static const QSet<QString> zorbalPng{"IMG_MOLDURA", "IMG_MLDOVAL", "IMG_MLDESCU", "rd_bt_hor", "Rd_Mens",
                                         "prc2",        "rd_batida",   "rd_Logo",     "exclamac",  "cxVazio",
                                         "cxUsado",     "cxAtual",     "logoNFC",     "Err_Imp",   "Err_Pap",
                                         "Err_Net",     "Flt_Crg",     "logoSAT"};
    static const QSet<QString> vazio;
    QString b(bundle);
    if (b == "PZORBPDV") return png ? vazio : pdvJpg;
    if (b == "PZORBAL") return png ? zorbalPng : zorbalJpg;
    if (b == "ZEVEZUR") return png ? zevezurPng : vazio;
    return vazio;
}

// Registers the bundle once (the process keeps one copy); false when no file was found.
bool registra(const QString& bundle) {
    static QMutex mutex;
    static QSet<QString> feitos;
    QMutexLocker lk(&mutex);
    if (feitos.contains(bundle)) return true;
    QStringList lugares{QString::fromStdString(Caminhos::Bin()) + bundle + ".rcc"};
    if (QCoreApplication::instance()) {
        const QString dir = QCoreApplication::applicationDirPath();
        lugares << dir + "/" + bundle + ".rcc";
        // Installed by the Debian package: /usr/bin/zorbal-pdv, /usr/share/zorbal-pdv/*.rcc.
        lugares << dir + "/../share/zorbal-pdv/" + bundle + ".rcc";
    }
    QByteArray build = qgetenv("ZORBAL_BINARY_DIR");
    if (!build.isEmpty()) lugares << QString::fromLocal8Bit(build) + "/resources/" + bundle + ".rcc";
#ifdef ZORBAL_BINARY_DIR
    lugares << QString(ZORBAL_BINARY_DIR) + "/resources/" + bundle + ".rcc";
#endif
    for (const QString& arq : lugares) {
        if (QFile::exists(arq) && QResource::registerResource(arq, "/" + bundle)) {
            feitos.insert(bundle);
            return true;
        }
    }
    return false;
}

QPixmap carrega(const QString& nome, bool png) {
    const QString bundle = BundleDoRecurso(nome, png);
    const QString tipo = png ? "png" : "jpg";
    QString caminho;
    if (bundle.isEmpty()) {
        caminho = ":/" + tipo + "/" + nome;
    } else {
        if (!registra(bundle))
            throw ERecurso(QString("Biblioteca de recursos %1 não encontrada").arg(bundle).toStdString());
        caminho = ":/" + bundle + "/" + tipo + "/" + nome;
    }
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ERecurso(QString("Recurso %1 não encontrado").arg(nome).toStdString());
    QImage img;
    if (!img.loadFromData(f.readAll(), png ? "PNG" : "JPG"))
        throw ERecurso(QString("Recurso %1 inválido").arg(nome).toStdString());
    return QPixmap::fromImage(img);
}

}  // namespace

QString BundleDoRecurso(const QString& nome, bool png) {
    for (const char* b : {"PZORBPDV", "PZORBAL", "ZEVEZUR"})
        if (nomes(b, png).contains(nome)) return b;
    return {};
}

int CarregaRecursoJPG(const QString& nome, QPixmap& figura) {
    figura = carrega(nome, false);
    return 0;
}

int CarregaRecursoPNG(const QString& nome, QPixmap& figura) {
    figura = carrega(nome, true);
    return 0;
}

int CarregaRecursoJPG(const QString& nome, QLabel* figura) {
    QPixmap p = carrega(nome, false);
    if (figura) figura->setPixmap(p);
    return 0;
}

int CarregaRecursoPNG(const QString& nome, QLabel* figura) {
    QPixmap p = carrega(nome, true);
    if (figura) figura->setPixmap(p);
    return 0;
}
