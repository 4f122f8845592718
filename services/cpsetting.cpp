/*
 * Switches to the code page number kept in the ini file; a missing, zero, negative or unchanged
 * number counts as success.
 */
#include "services/cpsetting.h"

#include "platform/codepage.h"
#include "platform/ini.h"
#include "services/lang.h"

bool QM_ProPlay_Load_CodePage()
{
    const int number =
        qm::ini::getInt(qm::Lang_IniPlayPath(), QStringLiteral("Linux"), QStringLiteral("CodePage"), 0);
    if (number <= 0 || number == qm::cp::codePage())
        return true;
    return qm::cp::setCodePage(number);
}
