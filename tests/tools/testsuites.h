#pragma once

// Each runs one test class with QTest's command line and returns its QTest::qExec result.
int runTicklistTest(int argc, char** argv);
int runPingboxTest(int argc, char** argv);
int runTypelineTest(int argc, char** argv);
int runProgramsTest(int argc, char** argv);
