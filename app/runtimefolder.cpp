#include "app/runtimefolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavik {

void provideRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const uid_t uid = geteuid();
    const passwd* user = getpwuid(uid);
    const QString name = user != nullptr ? QFile::decodeName(user->pw_name) : QString::number(uid);
    const QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-") + name);
    // An existing folder is left as it is: Qt checks its owner and mode and
    // says what is wrong with one it cannot use.
    mkdir(folder.constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", folder);
}

} // namespace tavik
