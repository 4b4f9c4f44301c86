#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <stdexcept>

namespace testsupport {

ScratchDir::ScratchDir()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot make a scratch folder");
}

std::string ScratchDir::path() const { return dir_.path().toStdString(); }

std::string ScratchDir::file(const std::string& relative) const { return path() + "/" + relative; }

std::string readFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path);
    const QByteArray data = f.readAll();
    return std::string(data.constData(), size_t(data.size()));
}

void writeFile(const std::string& path, const std::string& bytes)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path);
    f.write(bytes.data(), qint64(bytes.size()));
}

bool fileExists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

int runProgram(const std::string& program, const std::vector<std::string>& args, std::string* out, std::string* err)
{
    QProcess p;
    QStringList list;
    for (const auto& a : args)
        list << QString::fromStdString(a);
    p.start(QString::fromStdString(program), list);
    if (!p.waitForStarted(30000))
        return -1;
    p.waitForFinished(600000);
    if (out) {
        const QByteArray o = p.readAllStandardOutput();
        *out = std::string(o.constData(), size_t(o.size()));
    }
    if (err) {
        const QByteArray e = p.readAllStandardError();
        *err = std::string(e.constData(), size_t(e.size()));
    }
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

bool haveProgram(const std::string& program)
{
    return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

std::string fixturesDir() { return VA_FIXTURES_DIR; }

} // namespace testsupport
