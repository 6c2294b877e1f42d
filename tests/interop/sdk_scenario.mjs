// One host session through an SDK's Client and StdioClientTransport: connect,
// list the tools, a call that succeeds, one the open API refuses, an unknown
// tool, close. The two TypeScript client generations share this shape, and
// so do the release's ways to start the server (tests/dist): `startAs` turns
// the launch block of the bare binary into the one a host would use.
import assert from 'node:assert/strict';

import { refusedMessage, startWorld, toolNames, userInfoReply } from './harness.mjs';

const INVALID_PARAMS = -32602;

function onlyText(result) {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, 'text');
  return result.content[0].text;
}

export async function runSession({
  Client,
  StdioClientTransport,
  clientOptions = {},
  serverEnv = {},
  afterConnect = () => {},
  afterList = () => {},
  startAs = (launch) => launch,
  extraTools = [],
}) {
  const world = await startWorld(serverEnv);
  const transport = new StdioClientTransport({ ...(await startAs(world.launch)), stderr: 'pipe' });
  let stderr = '';
  transport.stderr?.on('data', (chunk) => (stderr += chunk));
  const client = new Client({ name: 'orvane-interop', version: '1.0.0' }, clientOptions);
  try {
    await client.connect(transport);
    assert.deepEqual(client.getServerVersion(), { name: 'Orvane MCP Server', version: '1.0.0' });
    afterConnect(client);

    const { tools } = await client.listTools();
    assert.deepEqual(tools.map((tool) => tool.name).sort(), [...toolNames, ...extraTools].sort());
    afterList(tools);

    const info = await client.callTool({ name: 'get_user_info', arguments: {} });
    assert.ok(!info.isError, onlyText(info));
    assert.equal(onlyText(info), userInfoReply);

    const refused = await client.callTool({ name: 'get_user_duration', arguments: {} });
    assert.equal(refused.isError, true);
    assert.equal(onlyText(refused), refusedMessage);

    await assert.rejects(client.callTool({ name: 'no_such_tool', arguments: {} }), (error) => {
      assert.equal(error.code, INVALID_PARAMS);
      assert.match(error.message, /no_such_tool/);
      return true;
    });
  } catch (error) {
    error.message += `\nserver stderr:\n${stderr}`;
    throw error;
  } finally {
    await client.close();
    await world.stop();
  }
  return { stderr };
}
