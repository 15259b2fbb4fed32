#pragma once

class CMainFrame;

// The Annotation menu and the annotation tool bars' commands, run on the active image document.
void RegisterAnnotationCommands(CMainFrame* frame);
void AddAnnotationMenu(CMainFrame* frame);
