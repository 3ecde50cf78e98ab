#pragma once
// What the main window keeps for itself between events, shared by its parts
// (frame, start and stop, live display, tabs).
struct MainWindowState {
    bool mbFirstActivation = true;  // not yet activated: tab clicks are ignored
    bool mbTabChanging = false;     // a tab change is running
    int mPressMax = 0;              // contact-pressure range of the installed kit
    int mPressMin = 0;
    bool mbFolderEntered = false;  // a data folder is entered (Start's enabling)
    bool mbFileEntered = false;    // a data file name is entered (Start's enabling)
    bool mbStartLook = false;      // the enabled state last given to Start
    int mBatchCount = 0;           // batch steps set up, 0 none
    bool mbStageBlink = false;     // blink toggle of stage light 1
    bool mbTestTypeListFilled = false;
};
