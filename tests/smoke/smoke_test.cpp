#include <gtest/gtest.h>
#include <QDir>
#include "common/TestUtil.h"

// The build lays out a program folder with its work folders.
TEST(ProgramFolder, HasWorkFolders)
{
    const QString prog = testutil::builtProgramFolder();
    EXPECT_TRUE(QDir(prog + "IMG").exists());
    EXPECT_TRUE(QDir(prog + "_BACKUP_").exists());
}
