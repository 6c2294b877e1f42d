// The host side of the extension in the test page: the extension's own
// AppBridge talks to the view in a sandboxed iframe; tool calls from the view
// go to the real server through window.hostCallTool, which the test provides.
import { AppBridge, PostMessageTransport } from '@modelcontextprotocol/ext-apps/app-bridge';

const log = [];
window.hostLog = log;

window.mountView = async ({ viewUrl, toolName, args, result, theme, variables }) => {
  const frame = document.createElement('iframe');
  frame.id = 'view';
  frame.title = 'view';
  frame.setAttribute('sandbox', 'allow-scripts');
  frame.style.cssText = 'width:640px;height:160px;border:0;display:block';
  document.body.replaceChildren(frame);
  log.length = 0;
  const bridge = new AppBridge(
    null,
    { name: 'orvane-test-host', version: '1.0.0' },
    { serverTools: {}, openLinks: {} },
    {
      hostContext: {
        theme,
        displayMode: 'inline',
        locale: 'zh-CN',
        containerDimensions: { width: 640, maxHeight: 4000 },
        toolInfo: { tool: { name: toolName, inputSchema: { type: 'object' } } },
        styles: { variables: { '--font-sans': 'sans-serif', ...variables } },
      },
    },
  );
  bridge.oncalltool = async (params) => {
    log.push({ call: params.name, args: params.arguments, at: Date.now() });
    return window.hostCallTool(params);
  };
  bridge.onsizechange = ({ height }) => {
    log.push({ size: height });
    if (height) frame.style.height = `${height}px`;
  };
  bridge.onopenlink = async ({ url }) => {
    log.push({ link: url });
    return {};
  };
  bridge.oninitialized = () => {
    log.push({ initialized: true });
    bridge.sendToolInput({ arguments: args });
    bridge.sendToolResult(result);
  };
  window.bridge = bridge;
  await bridge.connect(new PostMessageTransport(frame.contentWindow, frame.contentWindow));
  frame.src = viewUrl;
};

window.teardownView = async () => {
  await window.bridge.teardownResource({ reason: 'test' });
  log.push({ torndown: Date.now() });
};
