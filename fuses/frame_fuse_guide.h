// SPDX-License-Identifier: GPL-3.0-or-later
// The guided tree's part of a device load.
#pragma once

class TiXmlElement;
class USBASPFrm;

// Gives WxTreeCtrl1 a new image list and rebuilds it under its hidden root
// from the <FUSE> children of `ic`: for TINY and MEGA chips one collapsed
// item per shown field with its options beneath; for others the tree stays
// empty. The marks then follow the bytes being edited.
void BuildFuseGuide(USBASPFrm& frame, const TiXmlElement& ic);
