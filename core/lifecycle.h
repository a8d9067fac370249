#pragma once
// The main window record and the flags through which the main loop is steered.
#include <cstdint>
#include <string>

#include "platform/post_socket.h"
#include "platform/process.h"

// How the run ended. Signal: the system asked the program to end (SIGTERM,
// SIGHUP, SIGINT), taken as a close of the window. AlreadyRunning: a second
// instance was refused at start.
enum class EndReason { None, End, Error, Closed, Idle, Signal, AlreadyRunning };

struct MainWindow {
  int screenWidth = 640;
  int screenHeight = 480;
  int32_t displayMode = 0;  // 0 windowed, 1 full screen
  int32_t lastMessage = 0;
  int32_t lastChar = 0;
  bool created = false;
  bool shown = false;
  bool destroyed = false;
  bool timerRunning = false;  // window timer 1, every 100 ms
  uint32_t timerLast = 0;  // the window is gone: every loop and wait returns
  EndReason endReason = EndReason::None;
  PostSocket postSocket;  // where started programs post to the window (opened by winexec)
};

struct Lifecycle {
  std::string gameFolder;  // the working folder, with a trailing '/'
  std::string tempFolder;  // private temporary folder, with a trailing '/'
  int32_t restartFlag = 0;
  int32_t menuResetRequest = 0;
  int32_t systemResetRequest = 0;
  int32_t defineEnded = 0;
  bool debugMode = false;  // "debug.314" exists
  bool cdFadeOff = false;  // "config.txt" says cdfadeoff
  InstanceScope instanceScope;  // which runs refuse each other; set before the run starts
  NamedLock instanceLock;
};
