// Cases about files their user may not read, which prove nothing when root
// runs them (file modes do not stop root), and CI runs the tests as root.
#pragma once

namespace lorvane::test {

// Called first by such a case, which returns at once when it returns false:
//     if (!lorvane::test::RunsHereUnprivileged()) return;
// Run by root, it runs this one case again in a new process of this test
// executable as the user nobody (setpriv; a home and runtime folder of
// nobody's own, the display kept and its X authority handed over), makes that
// run's verdict this case's, and returns false. Run by any other user it
// returns true: the case goes on here. The build tree must be readable by
// nobody.
bool RunsHereUnprivileged();

}  // namespace lorvane::test
