package capture;

import java.io.PrintStream;
import java.util.List;

/** One job of the host, chosen by the first word of the command line. */
interface Command {
  String name();

  /** The arguments, as the help shows them. */
  String arguments();

  String summary();

  /** Refuses by throwing a RuntimeException, whose message the user gets to see. */
  void run(Engine engine, List<String> arguments, PrintStream out);
}
